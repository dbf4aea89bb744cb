#pragma once
// FacebookSdk: the game's side of the social login, against the stand-in
// provider the account server runs. The provider's own login screen is a
// native dialog asking the player to go on as their chosen name; the login is
// then remembered on the device (SocialKeychain), so a later run starts with
// a logged-in user. Results arrive through the client's queue, which the
// account singleton drains each frame.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/account/account_client.h"

class SocialKeychain;

struct FacebookLoginResult {
    std::string Error;        // empty: the login did not fail
    std::string RawResult;    // the provider's answer, for the log
    bool Cancelled = false;   // the player said no; no token is held
};

class FacebookSdk {
public:
    using LoginDone = std::function<void(const FacebookLoginResult&)>;
    using GraphDone = std::function<void(const std::string& error, const nlohmann::json& answer)>;

    // `keychain` belongs to the account singleton, which owns this too.
    FacebookSdk(std::string serviceUrl, SocialKeychain& keychain);

    bool IsInitialized() const { return initialized_; }
    void Init(std::function<void()> done);
    // A user is logged in on this device (they may still need a fresh token).
    bool IsLoggedIn() const;
    const std::string& CurrentAccessToken() const { return accessToken_; }

    // Asks the player, then logs in with the given read permissions.
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done);
    // A fresh token for the logged-in user; an empty error when it came.
    void RefreshCurrentAccessToken(LoginDone done);
    void LogOut();
    // GET of the graph path ("/me?fields=first_name,id").
    void API(const std::string& path, GraphDone done);

    void Poll() { client_.Poll(); }
    std::size_t pending() const { return client_.pending(); }

private:
    void RequestToken(LoginDone done);

    services::account::AccountClient client_;
    SocialKeychain& keychain_;
    bool initialized_ = false;
    std::string accessToken_;
};
