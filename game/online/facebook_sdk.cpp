/*
 * Keeps two separate pieces of login state: a flag in the keychain that says a user is logged in,
 * and an access token held in memory. Login and refresh both end in RequestToken, which sets the
 * two together on success, while LogOut clears both. Graph requests then send the held token.
 */
#include "game/online/facebook_sdk.h"

#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/online/social_keychain.h"

namespace {

constexpr const char* kDefaultPlayerName = "Default_Player_Name_9948437";

}  // namespace

FacebookSdk::FacebookSdk(std::string serviceUrl, SocialKeychain& keychain)
    : client_(std::move(serviceUrl)), keychain_(keychain) {}

void FacebookSdk::Init(std::function<void()> done) {
    // No request is made here: `done` runs before Init returns.
    initialized_ = true;
    if (done) done();
}

// Reads the keychain flag, not the token, so this can be true while CurrentAccessToken is still
// empty, as at the start of a later run.
bool FacebookSdk::IsLoggedIn() const { return keychain_.facebookLoggedIn(); }

void FacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) {
    std::string asked;
    // The separator goes in front of all but the first: "a" and "b" give "a, b".
    for (const std::string& p : permissions) asked += (asked.empty() ? "" : ", ") + p;
    engine::Platform::Current().dialogs().Show(
        {"Facebook",
         "Tarmacus asks to see your " + asked + ".",
         {{"Continue", [this, done] { RequestToken(done); }},
          {"Cancel", [this, done] {
               // Cancelling drops the token but leaves the keychain flag alone. Error stays empty
               // here, so callers must check Cancelled too.
               accessToken_.clear();
               if (done) done({"", "{\"cancelled\": true}", true});
           }}}});
}

void FacebookSdk::RefreshCurrentAccessToken(LoginDone done) {
    if (!IsLoggedIn()) {
        if (done) done({"no user is logged in", "", false});
        return;
    }
    RequestToken(std::move(done));
}

void FacebookSdk::RequestToken(LoginDone done) {
    std::string name = engine::Prefs::Current().GetString("PlayerName", kDefaultPlayerName);
    if (name == kDefaultPlayerName) name = "Player";
    client_.Call("/Provider/Facebook/Login", {{"Login", keychain_.Login("facebook")}, {"FirstName", name}},
                 [this, done](const services::account::AccountResult& r) {
                     if (!r.ok) {
                         // The keychain flag is left as it was, so a user who was logged in can
                         // still try another refresh.
                         accessToken_.clear();
                         if (done) done({r.ErrorReport(), r.errorMessage, false});
                         return;
                     }
                     // Token and flag are set before `done` runs, so the callback can already call
                     // API or read the token.
                     accessToken_ = r.data.value("AccessToken", std::string());
                     keychain_.SetFacebookLoggedIn(true);
                     if (done) done({"", r.data.dump(), false});
                 });
}

void FacebookSdk::LogOut() {
    accessToken_.clear();
    keychain_.SetFacebookLoggedIn(false);
}

void FacebookSdk::API(const std::string& path, GraphDone done) {
    const std::string prefix = "/me?fields=";
    if (path.compare(0, prefix.size(), prefix) != 0) {
        if (done) done("only the /me request is served", nlohmann::json());
        return;
    }
    // What follows the prefix is the field list: "/me?fields=first_name,id" sends "first_name,id".
    client_.Call("/Provider/Facebook/Me", {{"AccessToken", accessToken_}, {"Fields", path.substr(prefix.size())}},
                 [done](const services::account::AccountResult& r) {
                     if (done) done(r.ok ? std::string() : r.ErrorReport(), r.ok ? r.data : nlohmann::json());
                 });
}
