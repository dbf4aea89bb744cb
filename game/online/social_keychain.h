#pragma once
// SocialKeychain: what the sign-in providers' apps keep on the device: one
// login secret per provider (made on first use; the provider knows its user by
// it) and whether the social login is signed in. It is a file of its own,
// "accounts/social.json" in the data folder, readable by its user only, and
// never part of the save file, so a cloud save or a saved game never carries
// a sign-in away from the device. Without a data folder it lives in memory.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/background_writes.h"

class SocialKeychain {
public:
    // Reads the keychain of `dataFolder`; a damaged file is set aside and a fresh one begun.
    explicit SocialKeychain(std::filesystem::path dataFolder);
    // Waits for its last write, and logs it when it failed.
    ~SocialKeychain();
    SocialKeychain(const SocialKeychain&) = delete;
    SocialKeychain& operator=(const SocialKeychain&) = delete;

    // The login secret of `provider` ("facebook", "apple", "gameservices"), made and kept when missing.
    std::string Login(const std::string& provider);
    bool facebookLoggedIn() const { return facebookLoggedIn_; }
    void SetFacebookLoggedIn(bool value);

private:
    // Changes are written by the background writer: the sign-in that made them does not wait for the disk.
    void Write();
    // Logs the last write's failure once it is known (`wait`: waits for it).
    void TakeWrite(bool wait);

    std::filesystem::path file_;  // empty: in memory only
    std::map<std::string, std::string> logins_;
    bool facebookLoggedIn_ = false;
    std::shared_ptr<const engine::BackgroundWrite> write_;  // the last write, until its outcome is taken
};
