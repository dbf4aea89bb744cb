/*
 * Loads the sign-in secrets and the social login flag into memory once, then serves them from
 * there. Each change to either goes through Write, which queues the complete state as one JSON
 * file for the background writer. TakeWrite collects the outcome of the queued write, and the
 * destructor waits for it so that the last change is not lost at exit.
 */
#include "game/online/social_keychain.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/crypto/secure_random.h"
#include "engine/platform/atomic_file.h"

namespace {

constexpr std::size_t kMaxKeychainBytes = 16 * 1024;
constexpr const char* kSecretAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

SocialKeychain::SocialKeychain(std::filesystem::path dataFolder) {
    if (dataFolder.empty()) return;
    file_ = dataFolder / "accounts" / "social.json";
    engine::FileRead read = engine::ReadWholeFile(file_, kMaxKeychainBytes);
    if (!read.exists) return;
    // With exceptions off, bad JSON yields a discarded value, which fails is_object() below and
    // takes the damaged-file path.
    nlohmann::json j = nlohmann::json::parse(read.bytes, nullptr, false);
    bool ok = read.error.empty() && j.is_object() && j.value("logins", nlohmann::json::object()).is_object();
    if (ok) {
        // Secrets under 16 characters are skipped, so Login makes a new one for that provider.
        for (const auto& [provider, login] : j["logins"].items())
            if (login.is_string() && login.get_ref<const std::string&>().size() >= 16)
                logins_[provider] = login.get<std::string>();
        facebookLoggedIn_ = j.value("facebookLoggedIn", false);
        return;
    }
    if (read.permissionDenied) {
        engine::Log::Error("The sign-in keychain " + file_.string() + " may not be read; sign-ins start afresh");
        // With the path cleared, Write returns early and the unreadable file is left untouched.
        file_.clear();
        return;
    }
    std::string error;
    engine::KeepAside(file_, &error);
    engine::Log::Error("The sign-in keychain was damaged and is kept aside; sign-ins start afresh" +
                       (error.empty() ? std::string() : ": " + error));
}

std::string SocialKeychain::Login(const std::string& provider) {
    auto it = logins_.find(provider);
    if (it != logins_.end()) return it->second;
    std::string login = engine::crypto::SecureRandomText(40, kSecretAlphabet);
    logins_[provider] = login;
    Write();
    return login;
}

void SocialKeychain::SetFacebookLoggedIn(bool value) {
    if (facebookLoggedIn_ == value) return;
    facebookLoggedIn_ = value;
    Write();
}

SocialKeychain::~SocialKeychain() { TakeWrite(true); }

void SocialKeychain::TakeWrite(bool wait) {
    if (!write_) return;
    if (wait) engine::WaitForBackgroundWrites(file_);
    // An unfinished write stays in write_ for a later call to collect.
    if (!write_->done()) return;
    if (!write_->result()) engine::Log::Error("The sign-in keychain was not written: " + write_->result().error);
    write_.reset();
}

void SocialKeychain::Write() {
    if (file_.empty()) return;
    TakeWrite(false);
    nlohmann::json j{{"logins", logins_}, {"facebookLoggedIn", facebookLoggedIn_}};
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The new file is made readable by its user only, whatever the old one allowed.
    write_ = engine::WriteFileInBackground(file_, j.dump());
}
