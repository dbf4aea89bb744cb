/*
 * Keeps the run's one account session and what hangs on it: device, Facebook and Apple logins,
 * user data, cloud saves and game-service snapshots. Awake settles on a single instance and may
 * begin an in-process service on another thread; ConnectService then builds the clients against
 * whichever service there is. From there the work is chains of requests whose callbacks run when
 * the clients are polled. Logins meet in TakeLogin and AfterLogin, which must come before the
 * calls that need PlayFabConnected or the entity. Uploads share GlobalFileLock,
 * ActiveUploadFileName and replacedFiles_ across their steps.
 */
#include "game/online/playfab_facebook_auth.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/crypto/secure_random.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/text/date_time.h"
#include "game/online/online_settings.h"
#include "game/profile/my_game_data.h"
#include "services/account/account_server.h"
#include "services/analytics/analytics.h"
#include "services/http/http_client.h"

using nlohmann::json;
// Routine progress goes to the debug log: its results arrive when the network
// answers, and a scripted run must print the same lines every time.
using services::account::AccountResult;

ENGINE_REGISTER_COMPONENT(PlayfabFacebookAuth) {
    type.Method<&PlayfabFacebookAuth::CheckPlayfabLogin>("CheckPlayfabLogin")
        .Method<&PlayfabFacebookAuth::StartLink>("StartLink")
        .Method<&PlayfabFacebookAuth::AppleSignin>("AppleSignin")
        .Method<&PlayfabFacebookAuth::CheckAutomaticAppleLogin>("CheckAutomaticAppleLogin")
        .Method<&PlayfabFacebookAuth::PrepareAndroidCloudSave>("PrepareAndroidCloudSave")
        .Method<&PlayfabFacebookAuth::Logout>("Logout")
        .Method<&PlayfabFacebookAuth::FacebookLogout>("FacebookLogout")
        .Method<&PlayfabFacebookAuth::LogoutApple>("LogoutApple")
        .Method<&PlayfabFacebookAuth::RemovePlayfabAccount>("RemovePlayfabAccount")
        .Method<&PlayfabFacebookAuth::DeletePlayerAccount>("DeletePlayerAccount")
        .Method<&PlayfabFacebookAuth::GetUserData>("GetUserData")
        .Method<&PlayfabFacebookAuth::CloudSave>("CloudSave")
        .Method<&PlayfabFacebookAuth::GetCloudSave>("GetCloudSave");
}

namespace {

// Stands for "no name chosen": it is compared against and never sent to a service as the player's
// name.
constexpr const char* kDefaultPlayerName = "Default_Player_Name_9948437";
// The lowest rep that CloudSave uploads: 200000 is passed over, 200001 is saved.
constexpr int kCloudSaveMinimumXp = 200001;
constexpr const char* kLockRefusal =
    "This example overly restricts file operations for safety. Careful consideration must be made when doing "
    "multiple file operations in parallel to avoid conflict.";

// The whole text must be one number that fits: "12" is taken, while "", "12a", "+5" and an
// overflowing number are refused.
bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// "#": an integer without separators, and zero as nothing.
std::string Hash(int value) { return value == 0 ? std::string() : std::to_string(value); }

// Reads both shapes an entry may have, {"MPLocked": "1"} and {"MPLocked": {"Value": "1"}}. A
// missing key or any other shape gives an empty string.
std::string DataValue(const json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object() && it->contains("Value") && (*it)["Value"].is_string()) return (*it)["Value"].get<std::string>();
    return {};
}

bool HasKey(const json& data, const char* key) { return data.is_object() && data.contains(key); }

engine::Prefs& Prefs() { return engine::Prefs::Current(); }

// An Apple identity value from the enciphered settings store, else from the
// plain preference an older installation kept it in (read only, never written).
std::string AppleIdentityValue(const std::string& key) {
    // With no live profile the settings store cannot be asked, and the plain preference decides
    // alone.
    const MyGameData* profile = MyGameData::control.Get();
    std::string value = profile ? profile->LoadSettingString(key, "", true) : std::string();
    return value.empty() ? Prefs().GetString(key, "") : value;
}

}  // namespace

PlayfabFacebookAuth::PlayfabFacebookAuth() = default;
PlayfabFacebookAuth::~PlayfabFacebookAuth() {
    // The in-process service's stop waits for its last answers and its
    // database's final sync: the rest of the run's end goes on meanwhile.
    services::account::StopInBackground(std::move(embedded_));
}

// True when this component sits beside a profile that is not the run's live one. It is then
// switched off, and the caller must put a component on the live profile's object.
bool MovedToLiveProfile(engine::Behaviour& component) {
    const MyGameData* mine = component.gameObject().GetComponent<MyGameData>();
    MyGameData* live = MyGameData::control.Get();
    // With no profile beside it, no live profile, or the live one beside it, the component is in
    // its right place.
    if (!mine || !live || mine == live) return false;
    // This object is a later copy of the profile's and goes with it: the
    // component lives on with the run's profile instead.
    component.SetEnabled(false);
    return true;
}

// Ends in one of three ways: a later copy destroys its object, a component on a spare profile
// hands over to the live profile's object, or this one becomes the instance and begins the
// service.
void PlayfabFacebookAuth::Awake() {
    PlayfabFacebookAuth* live = _instance.Get();
    // Tested before the profile is, so that once an instance exists a spare copy adds no second
    // component to the live profile.
    if (live && live != this) {
        SetEnabled(false);
        engine::Object::Destroy(&gameObject());
        return;
    }
    if (MovedToLiveProfile(*this)) {
        // _instance is left unset and no service is begun, which leaves both to the component
        // added here.
        MyGameData::control->gameObject().AddComponent<PlayfabFacebookAuth>();
        return;
    }
    _instance = this;
    // The session, the polling and any upload under way must survive scene changes.
    engine::Object::DontDestroyOnLoad(&gameObject());
    BeginEmbeddedStart();
}

// Whole local days since 1 January 2020: 3 January 2020 at 15:00 is 2.625 days and gives 2. The
// number therefore steps at local midnight, not 24 hours after the last save.
int PlayfabFacebookAuth::TodayNumber() {
    const engine::DateTime origin(2020, 1, 1, engine::DateTimeKind::Local);
    return int((engine::DateTime::Now().Ticks() - origin.Ticks()) / engine::DateTime::TicksPerDay);
}

const std::string& PlayfabFacebookAuth::serviceUrl() const { return serviceUrl_; }

const std::string& PlayfabFacebookAuth::SessionTicket() const {
    // The function returns a reference, so the "no session" answer needs a string that outlives
    // the call.
    static const std::string none;
    return client_ && PlayFabConnected ? client_->session() : none;
}

// Points every client at one address. Logins, keychain and pending requests of the clients before
// it go with them, so callers do this before logging in.
void PlayfabFacebookAuth::UseService(std::string url) {
    // A service named here replaces the in-process one begun at Awake.
    if (embeddedStart_.valid()) embeddedStart_.get();
    serviceUrl_ = std::move(url);
    client_ = std::make_unique<services::account::AccountClient>(serviceUrl_);
    // Made before the two clients below, which are given a reference to it.
    keychain_ = std::make_unique<SocialKeychain>(engine::Platform::Current().dataFolder());
    facebook_ = std::make_unique<FacebookSdk>(serviceUrl_, *keychain_);
    playGames_ = std::make_unique<PlayGames>(serviceUrl_, *keychain_);
    // Built on demand with the address of that moment, so it is dropped here and the next Apple
    // sign-in makes one for the new address.
    appleSignInManager.reset();
}

// Adds up the unanswered calls of all four clients, a missing one counting as none.
// FinishPendingCalls takes zero as the end of its wait.
std::size_t PlayfabFacebookAuth::requestsInFlight() const {
    return (client_ ? client_->pending() : 0) + (facebook_ ? facebook_->pending() : 0) +
           (playGames_ ? playGames_->pending() : 0) + (appleSignInManager ? appleSignInManager->pending() : 0);
}

const std::string& PlayfabFacebookAuth::EnsureService() {
    // May block: when the in-process service is still starting, this waits for it.
    ConnectService();
    return serviceUrl_;
}

namespace {

// The in-process service's secret for the sign-in tokens: made once and kept
// beside its database, readable by the player only, so that a token signed in
// one run is still honoured in the next.
std::string ProviderSecret(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    const std::filesystem::path file = folder / "provider.key";
    // The file is read with a limit of 1024, as a kept secret is far shorter than that.
    engine::FileRead read = engine::ReadWholeFile(file, 1024);
    // A file that is missing, unreadable or under 32 bytes is replaced by a new secret, and tokens
    // signed with an earlier one then no longer match.
    if (read.exists && read.error.empty() && read.bytes.size() >= 32) return read.bytes;
    // 64 hexadecimal digits of 4 bits each give 256 random bits.
    std::string secret = engine::crypto::SecureRandomText(64, "0123456789abcdef");
    // A failed write is reported but does not stop the start: the secret is returned all the same
    // and serves this run.
    engine::FileResult written = engine::WriteFileAtomically(file, secret);
    if (!written) errors.push_back("The sign-in secret was not kept; sign-ins last this run only: " + written.error);
    std::error_code ec;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return secret;
}

}  // namespace

// Runs on a thread of its own: it touches no engine state, and what it would
// log is kept for the main thread.
PlayfabFacebookAuth::EmbeddedStart PlayfabFacebookAuth::StartEmbedded(const std::filesystem::path& folder) {
    EmbeddedStart out;
    // No service named: the player's own, on loopback, keeps their data in the data folder.
    services::account::AccountServerConfig config;
    // With no data folder nothing can be kept: the database lives in memory and the secret is new,
    // so accounts and tokens end with the run.
    if (folder.empty()) {
        config.database = ":memory:";
        config.providerSecret = engine::crypto::SecureRandomText(64, "0123456789abcdef");
    } else {
        const std::filesystem::path accounts = folder / "accounts";
        std::error_code ec;
        std::filesystem::create_directories(accounts, ec);
        // An "account.json" there sets the in-process service up as it would a deployed one
        // (remote configuration, token lifetimes); its address and port are always loopback and free.
        if (std::filesystem::exists(accounts / "account.json", ec)) {
            std::string error;
            if (auto loaded = services::account::LoadAccountServerConfig(accounts / "account.json", &error))
                config = *loaded;
            else
                out.errors.push_back("Account service settings ignored: " + error);
        }
        // Set after the file is loaded, so these override what it says. Port 0 lets the system
        // pick a free port, and ConnectService later asks the server for its real address.
        config.address = "127.0.0.1";
        config.port = 0;
        config.publicUrl.clear();
        config.database = accounts / "accounts.db";
        config.analyticsFile = accounts / "analytics.jsonl";
        // A secret given in account.json wins; the kept one is read or made only without it.
        if (config.providerSecret.empty()) config.providerSecret = ProviderSecret(accounts, out.errors);
    }
    // One player's calls: a few at a time at most.
    config.workerThreads = kEmbeddedWorkerThreads;
    // An exception becomes an error text and a null server. ConnectService reads the null as "no
    // service" and logs the text on the main thread.
    try {
        out.server = std::make_unique<services::account::AccountServer>(config);
        out.server->Start();
    } catch (const std::exception& e) {
        out.errors.push_back(std::string("Account service could not start: ") + e.what());
        out.server.reset();
    }
    return out;
}

// A valid embeddedStart_ means a start whose result nobody has taken yet; ConnectService or
// UseService takes it, once.
void PlayfabFacebookAuth::BeginEmbeddedStart() {
    // Nothing is begun when clients exist, when a start is already under way, or when the settings
    // name a service elsewhere.
    if (client_ || embeddedStart_.valid() || !OnlineSettings::Current().accountServiceHost.empty()) return;
    // The database's set-up waits on the disk: it runs while the scene loads,
    // and the first use of the service waits for it.
    embeddedStart_ = std::async(std::launch::async, &PlayfabFacebookAuth::StartEmbedded,
                                engine::Platform::Current().dataFolder());
}

// Makes the clients if there are none, and returns at once if there are. It can leave client_
// null, so callers test it afterwards.
void PlayfabFacebookAuth::ConnectService() {
    if (client_) return;
    std::string host;
    // A start under way means no host was named, so the settings are read only without one.
    if (!embeddedStart_.valid()) {
        host = OnlineSettings::Current().accountServiceHost;
        if (host.empty()) BeginEmbeddedStart();
    }
    if (embeddedStart_.valid()) {
        // Waits for the thread if it is still at work, and leaves the future invalid, so
        // UseService below does not try to take it again.
        EmbeddedStart started = embeddedStart_.get();
        for (const std::string& error : started.errors) engine::Log::Error(error);
        embedded_ = std::move(started.server);
        // No clients are made after a failed start, so a later call comes through here and tries
        // once more.
        if (!embedded_) return;
        // The address is known only now, because the port was picked during the start.
        host = embedded_->url();
    }
    UseService(host);
}

void PlayfabFacebookAuth::Start() {
    // A copy that Awake turned away must not log in a second time.
    if (Instance() != this) return;
    // The frames go on while the in-process service starts; Update logs in once it is up.
    if (embeddedStart_.valid() && embeddedStart_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        loginWaiting_ = true;
        return;
    }
    LogInAtStart();
}

// Chooses one login for the run: Apple if an earlier sign-in set AutoApple, else Facebook if the
// device is still logged in, else the device's own id.
void PlayfabFacebookAuth::LogInAtStart() {
    // Cleared first, so Update and FinishPendingCalls do not start the login again.
    loginWaiting_ = false;
    ConnectService();
    // This path returns before Facebook is initialised, and StartLink does nothing until it is.
    if (Prefs().GetInt("AutoApple", 0) == 1) {
        CheckAutomaticAppleLogin();
        return;
    }
    // facebook_ is null when no service could be connected; the run then goes on without an
    // account.
    if (!facebook_ || facebook_->IsInitialized()) return;
    facebook_->Init([this] {
        SetMessage("Logging into Facebook...", false);
        if (!facebook_->IsLoggedIn()) {
            engine::Log::Debug("Not Logged In");
            CheckPlayfabLogin();
            return;
        }
        // The continuation waits for the fresh token: one kept from an earlier
        // run may have expired, and a refused login would leave the run
        // without an account.
        facebook_->RefreshCurrentAccessToken([this](const FacebookLoginResult& refreshed) {
            if (!refreshed.Error.empty()) {
                engine::Log::Error("Facebook token refresh failed: " + refreshed.Error);
                // The refused login is dropped and the device's id used instead, so the run still
                // gets an account.
                facebook_->LogOut();
                CheckPlayfabLogin();
                return;
            }
            // Null tells the handler that no login dialog was shown, so there is no result to
            // check for an error.
            OnFacebookLoggedIn(nullptr);
        });
    });
}

void PlayfabFacebookAuth::Update() {
    // A wait of zero only asks whether the start is done, so the frame is not held up.
    if (loginWaiting_ &&
        (!embeddedStart_.valid() || embeddedStart_.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
        LogInAtStart();
    PollClients();
}

// Callbacks run inside these calls and may send further requests, which then count as in flight.
void PlayfabFacebookAuth::PollClients() {
    if (client_) client_->Poll();
    if (facebook_) facebook_->Poll();
    if (playGames_) playGames_->Poll();
    if (appleSignInManager) appleSignInManager->Update();
}

// True when no call is left unanswered, false when the time ran out. It stands in for the frames
// that would have polled the clients, since none follow.
bool PlayfabFacebookAuth::FinishPendingCalls(std::chrono::milliseconds limit) {
    // A run that ends before the service was up still sends its login.
    if (loginWaiting_) LogInAtStart();
    // With no clients there is nothing that could be waiting.
    if (!client_) return true;
    // One fixed end for the whole wait, so a chain of follow-up calls cannot stretch it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    services::HttpClient& http = services::HttpClient::Current();
    for (;;) {
        // What a frame does for the clients, and nothing else of the frame:
        // the saved game's commit, sent from its open's answer, lands too.
        http.BeginFrame();
        PollClients();
        // Counted after polling, because an answer just handled may have sent the next request of
        // its chain.
        if (requestsInFlight() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            engine::Log::Warning("account service: " + std::to_string(requestsInFlight()) +
                                 " calls still unanswered at the end of the run");
            return false;
        }
        // Wakes at the next answer of any client, not on a poll's clock.
        http.WaitForAnswer(deadline);
    }
}

void PlayfabFacebookAuth::SetMessage(const std::string& message, bool error) {
    _message = message;
    if (error)
        engine::Log::Error(message);
    else
        engine::Log::Debug(message);
}

void PlayfabFacebookAuth::Notify(const std::string& message) {
    if (notify) notify(message);
}

// Logs in by the device's id. playfabInit is true while the request is out, and OnLoginResult
// clears it on success and failure alike.
void PlayfabFacebookAuth::CheckPlayfabLogin() {
    if (!client_) {
        engine::Log::Warning("playfab log in skipped: no account service");
        return;
    }
    // Both are needed: a session whose last login failed is not taken as connected.
    if (client_->HasSession() && PlayFabConnected) {
        playfabInit = false;
        PlayFabConnected = true;
        return;
    }
    if (playfabInit) return;  // one login at a time
    engine::Log::Debug("Log in playfab");
    playfabInit = true;
    // CreateAccount lets a device that the service has not seen get an account on its first run.
    client_->Call("/Client/LoginWithCustomID",
                  {{"CustomId", engine::Platform::Current().deviceUniqueIdentifier()}, {"CreateAccount", true}},
                  [this](const AccountResult& r) { OnLoginResult(r); });
}

// The common end of the device's login and Apple's; Facebook's has its own handler with messages
// of its own.
void PlayfabFacebookAuth::OnLoginResult(const AccountResult& r) {
    // Cleared before the result is looked at, so that a failed login can be tried again.
    playfabInit = false;
    if (!r.ok) {
        PlayFabConnected = false;
        engine::Log::Error("playfab log in error: " + r.ErrorReport());
        return;
    }
    if (!TakeLogin(r)) return;
    engine::Log::Debug("Play fab ready");
    AfterLogin(r.data.value("PlayFabId", std::string()));
}

// Takes the session out of a login answer. Everything is checked before the client is touched, so
// an incomplete answer does not replace its session.
bool PlayfabFacebookAuth::TakeLogin(const AccountResult& r) {
    // A missing level reads as an empty object, so the chain holds for any of them. The reference
    // binds to a temporary, which it keeps alive for the function.
    const json& entity = r.data.value("EntityToken", json::object()).value("Entity", json::object());
    std::string ticket = r.data.value("SessionTicket", std::string());
    std::string id = r.data.value("PlayFabId", std::string());
    // An entity without id or type still passes: the login holds, and CloudSave stops later when
    // it finds them empty.
    if (ticket.empty() || id.empty() || !entity.is_object()) {
        PlayFabConnected = false;
        engine::Log::Error("playfab log in error: the answer carries no session");
        return false;
    }
    client_->SetSession(std::move(ticket));
    PlayFabConnected = true;
    entityId = entity.value("Id", std::string());
    entityType = entity.value("Type", std::string());
    return true;
}

// Needs TakeLogin to have succeeded: GetUserData and CloudSave return at once unless
// PlayFabConnected is set. The requests go out without waiting for one another.
void PlayfabFacebookAuth::AfterLogin(const std::string& id) {
    SetUserData();
    GetUserData();
    CloudSave();
    PlayfabID = id;
    if (MyGameData* profile = MyGameData::control.Get()) profile->PlayFabID = id;
    UpdatePlayfabDisplayName();
}

// Does nothing until Facebook is initialised or when it is already logged in, so pressing it again
// opens no second login.
void PlayfabFacebookAuth::StartLink() {
    if (!facebook_ || !facebook_->IsInitialized() || facebook_->IsLoggedIn()) return;
    facebook_->LogInWithReadPermissions({"public_profile", "email"},
                                        [this](const FacebookLoginResult& result) { OnFacebookLoggedIn(&result); });
}

// Reached from the login dialog with its result, or from the token refresh with null. Both then
// use the token the Facebook client holds.
void PlayfabFacebookAuth::OnFacebookLoggedIn(const FacebookLoginResult* result) {
    if (result && !result->Error.empty()) {
        SetMessage("Facebook Auth Failed: " + result->Error + "\n" + result->RawResult, true);
        return;
    }
    if (!facebook_ || facebook_->CurrentAccessToken().empty()) return;  // the player said no
    SetMessage("Facebook Auth Complete! \nLogging into PlayFab...", false);
    // The profile request and the login below run side by side, and either may be answered first.
    // SetUserData leaves out the names while they are empty.
    facebook_->API("/me?fields=first_name,last_name,id,email",
                   [this](const std::string& error, const json& answer) { ProcessUser(error, answer); });
    client_->Call("/Client/LoginWithFacebook", {{"AccessToken", facebook_->CurrentAccessToken()}, {"CreateAccount", true}},
                  [this](const AccountResult& r) {
                      if (!r.ok) {
                          SetMessage("PlayFab Facebook Auth Failed: " + r.ErrorReport(), true);
                          return;
                      }
                      if (!TakeLogin(r)) return;
                      SetMessage("PlayFab Facebook Auth Complete.", false);
                      AfterLogin(r.data.value("PlayFabId", std::string()));
                  });
}

// Keeps the names for display and for the next SetUserData. Fields that are missing or not strings
// become empty.
void PlayfabFacebookAuth::ProcessUser(const std::string& error, const json& answer) {
    if (!error.empty()) {
        engine::Log::Error("Facebook profile request failed: " + error);
        return;
    }
    auto text = [&](const char* key) {
        return answer.is_object() && answer.contains(key) && answer[key].is_string() ? answer[key].get<std::string>()
                                                                                     : std::string();
    };
    facebookDisplayName = text("first_name");
    facebookId = text("id");
    facebookName = text("first_name");
    facebookConnected = true;
}

void PlayfabFacebookAuth::FacebookLogout() {
    // The link label keeps the name it showed; only the device's login ends.
    if (facebook_ && facebook_->IsLoggedIn()) facebook_->LogOut();
}

void PlayfabFacebookAuth::AppleSignin() {
    if (!client_) return;
    // Made at first use, with the current service address and the shared keychain.
    if (!appleSignInManager) appleSignInManager = std::make_unique<AppleSignInManager>(serviceUrl_, *keychain_);
    appleSignInManager->LoginWithAppleId([this](const AppleIdCredential* credential, const std::string& error) {
        if (!credential) {
            engine::Log::Error("Sign-in with Apple error. Message: " + error);
            Notify("Sign-in with Apple error.");
            return;
        }
        if (credential->User.empty() || credential->IdentityToken.empty()) return;  // not an Apple ID credential
        // The next start will now take the Apple path, using the user id and token stored below.
        Prefs().SetInt("AutoApple", 1);
        if (MyGameData* profile = MyGameData::control.Get()) {
            profile->AddSettingString("AppleUserID", credential->User, true);
            // Apple gives the name at the first authorisation and may leave it out later, so an
            // empty one does not overwrite the stored name.
            if (!credential->FullName.empty()) profile->AddSettingString("AppleUserName", credential->FullName, true);
            profile->AddSettingString("AppleToken", credential->IdentityToken, true);
            // A profile that cannot be written is logged and the login goes on; the identity just
            // may not outlast the run.
            try {
                profile->Save();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("Sign in with Apple: ") + e.what());
            }
        }
        Notify("Connected to Apple");
        LoginWithApple(credential->IdentityToken);
    });
}

// Repeats an earlier sign-in without a dialog: the stored user's state is asked first, and the
// stored token is used only if Apple's answer is Authorized.
void PlayfabFacebookAuth::CheckAutomaticAppleLogin() {
    if (Prefs().GetInt("AutoApple", 0) == 0 || !client_) return;
    if (!appleSignInManager) appleSignInManager = std::make_unique<AppleSignInManager>(serviceUrl_, *keychain_);
    const std::string user = AppleIdentityValue("AppleUserID");
    if (user.empty()) {
        // With no user to ask about, AutoApple is cleared, so the next start takes the Facebook or
        // device login.
        LogoutApple();
        return;
    }
    appleSignInManager->GetCredentialState(user, [this](CredentialState state, const std::string& error) {
        if (!error.empty()) {
            engine::Log::Error("Error getting credential state: " + error);
            // An error says nothing about the credential, so the stored identity is kept for
            // another try.
            return;
        }
        // Here the answer is definite, and the stored sign-in is given up.
        if (state == CredentialState::Revoked || state == CredentialState::NotFound) {
            LogoutApple();
            return;
        }
        // Any remaining state neither logs in nor forgets the identity.
        if (state != CredentialState::Authorized) return;
        const std::string token = AppleIdentityValue("AppleToken");
        if (token.empty()) {
            LogoutApple();
            return;
        }
        LoginWithApple(token);
    });
}

void PlayfabFacebookAuth::LoginWithApple(const std::string& identityToken) {
    client_->Call("/Client/LoginWithApple", {{"IdentityToken", identityToken}, {"CreateAccount", true}},
                  [this](const AccountResult& r) {
                      // Linked only once the service took the token: a refused one leaves the label as it was.
                      if (r.ok) appleConnected = true;
                      OnLoginResult(r);
                  });
}

// Ends the Apple link on this device: the flag, the label's state and the stored user. No request
// is sent, so the account itself is untouched.
void PlayfabFacebookAuth::LogoutApple() {
    Prefs().SetInt("AutoApple", 0);
    appleConnected = false;
    if (MyGameData* profile = MyGameData::control.Get()) {
        profile->AddSettingString("AppleUserID", "", true);
        profile->AddSettingString("AppleUserName", "", true);
        // placeholder
        try {
            profile->Save();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Apple logout: ") + e.what());
        }
    }
}

void PlayfabFacebookAuth::Logout() {
    FacebookLogout();
    LogoutApple();
}

// Sends the player's chosen name. The default one is held back, so it does not become the
// account's display name.
void PlayfabFacebookAuth::UpdatePlayfabDisplayName() {
    std::string name = Prefs().GetString("PlayerName", kDefaultPlayerName);
    if (name == kDefaultPlayerName || !client_) return;
    client_->Call("/Client/UpdateUserTitleDisplayName", {{"DisplayName", name}}, nullptr);
}

// Runs in two requests: the account's display name is looked up, and the removal script is called
// only if there is one. Each way out tells the player something.
void PlayfabFacebookAuth::RemovePlayfabAccount() {
    if (!client_ || !PlayFabConnected) {
        engine::Log::Error("Error: no account is logged in");
        Notify("Error");
        return;
    }
    // The live profile's id is preferred; the one kept here serves when there is no profile.
    std::string id = MyGameData::control ? MyGameData::control->PlayFabID : PlayfabID;
    client_->Call("/Client/GetAccountInfo", {{"PlayFabId", id}}, [this](const AccountResult& info) {
        if (!info.ok) {
            engine::Log::Error("Error: " + info.ErrorReport());
            Notify("Error");
            return;
        }
        // Each missing level of the answer falls back to an empty value, so an incomplete answer
        // ends in the check below.
        std::string displayName =
            info.data.value("AccountInfo", json::object()).value("TitleInfo", json::object()).value("DisplayName", "");
        if (displayName.empty()) {
            // The player asked for a removal: saying nothing would read as done.
            engine::Log::Error("Error deleting account: the account has no display name");
            Notify("Error Deleting Account");
            return;
        }
        client_->Call("/Client/ExecuteCloudScript", {{"FunctionName", "removeAccount"}, {"GeneratePlayStreamEvent", false}},
                      [this](const AccountResult& script) {
                          if (!script.ok) {
                              engine::Log::Error("Error deleting account: " + script.ErrorReport());
                              Notify("Error Deleting Account");
                              return;
                          }
                          // The device forgets its logins only after the script has succeeded, so
                          // a failed removal leaves the player signed in and able to try again.
                          FacebookLogout();
                          LogoutApple();
                          PlayFabConnected = false;
                          client_->SetSession("");
                          Notify("Account Removed");
                      });
    });
}

// Sends progress as text, "0" when there is no profile. The Facebook fields are added only when
// known, so no blank values are sent for them.
void PlayfabFacebookAuth::SetUserData() {
    if (!client_) return;
    json data = json::object();
    data["DriverXP"] = std::to_string(MyGameData::control ? MyGameData::control->rep : 0);
    if (!facebookName.empty()) data["FacebookName"] = facebookName;
    if (!facebookId.empty()) data["FacebookID"] = facebookId;
    client_->Call("/Client/UpdateUserData", {{"Data", data}}, [](const AccountResult& r) {
        if (r.ok)
            engine::Log::Debug("Successfully updated user data");
        else
            engine::Log::Error("Got error setting user data: " + r.ErrorReport());
    });
}

// Sends three separate requests: the lock flag, the server's time and the title's data. Their
// handlers look the profile up when the answer comes, since it may have changed by then.
void PlayfabFacebookAuth::GetUserData() {
    if (!PlayFabConnected || !client_) return;
    client_->Call("/Client/GetUserReadOnlyData", json::object(), [](const AccountResult& r) {
        if (!r.ok) {
            engine::Log::Error("Got error getting user data: " + r.ErrorReport());
            return;
        }
        engine::Log::Debug("Successfully got user data");
        const json data = r.data.value("Data", json::object());
        if (!HasKey(data, "MPLocked")) return;
        // 99 marks an unreadable value; being neither 0 nor 1, it fails the test below and the
        // stored setting stays.
        int locked = 99;
        if (!ParseInt(DataValue(data, "MPLocked"), locked)) locked = 99;
        if (locked != 0 && locked != 1) return;
        // Written to the preferences, the live profile and its settings, so that the three agree.
        Prefs().SetInt("MPLocked", locked);
        if (MyGameData* profile = MyGameData::control.Get()) {
            profile->MPLocked = locked;
            profile->AddSettingInt("MPLocked", locked);
        }
    });
    client_->Call("/Client/GetTime", json::object(), [](const AccountResult& r) {
        if (!r.ok) {
            engine::Log::Error("Got error getting Time: " + r.ErrorReport());
            return;
        }
        engine::Log::Debug("Successfully got Time data");
        std::string text = r.data.value("Time", std::string());
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        // All six numbers must be read and lie in range before a date is built from them;
        // otherwise the profile keeps the server time it had.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &y, &mo, &d, &h, &mi, &s) == 6 && y >= 1 &&
            y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && s < 60) {
            if (MyGameData* profile = MyGameData::control.Get())
                profile->playfabDateTime = engine::DateTime(y, mo, d, h, mi, s, engine::DateTimeKind::Utc);
            engine::Log::Debug("Server time " + text);
        } else {
            engine::Log::Error("Got error getting Time: the answer holds no time");
        }
    });
    client_->Call("/Client/GetTitleData", json::object(), [](const AccountResult& r) {
        if (!r.ok) {
            engine::Log::Error("Got error getting Title data: " + r.ErrorReport());
            return;
        }
        engine::Log::Debug("Successfully got Title data");
        const json data = r.data.value("Data", json::object());
        MyGameData* profile = MyGameData::control.Get();
        if (!profile) return;
        if (HasKey(data, "IgnoredCloudIDs")) {
            std::string ids = DataValue(data, "IgnoredCloudIDs");
            // An empty value leaves the current list alone; a filled one replaces it.
            if (!ids.empty()) {
                profile->IgnoredCloudIDs.clear();
                std::size_t from = 0;
                for (;;) {
                    std::size_t at = ids.find(',', from);
                    // "12,,34" gives "12", "" and "34". For the last piece `at` is npos, and
                    // substr cuts the huge length down to the end of the text.
                    profile->IgnoredCloudIDs.push_back(ids.substr(from, at - from));
                    if (at == std::string::npos) break;
                    from = at + 1;
                }
            }
        }
        if (HasKey(data, "PaintBPrice")) {
            std::string text = DataValue(data, "PaintBPrice");
            float value = 1;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole text must be a number above 0 and below 1000: "1.5" is used, while "0",
            // "1000" and "1.5x" give 1. Without the key the present price factor stays.
            bool parsed = !text.empty() && ec == std::errc() && end == text.data() + text.size() && value > 0 &&
                          value < 1000;
            profile->PaintPriceAdjustment = parsed ? value : 1.0f;
        }
    });
}

// Picks the saves out of a file listing and reads each one's progress from its name, so they can
// be compared without downloading them.
std::vector<PlayfabFacebookAuth::SaveFileEntry> PlayfabFacebookAuth::SaveFiles(const AccountResult& listing) {
    std::vector<SaveFileEntry> out;
    const json files = listing.data.value("Metadata", json::array());
    engine::Log::Debug("Loading " + std::to_string(files.is_array() ? files.size() : 0) + " files");
    if (!files.is_array()) return out;
    for (const json& f : files) {
        if (!f.is_object()) continue;
        std::string name = f.value("FileName", std::string());
        engine::Log::Debug(name);
        std::size_t at = name.find(".save");
        // Names without ".save", or with nothing before it, are not taken as saves.
        if (at == std::string::npos || at == 0) continue;
        SaveFileEntry entry{name, 0, f.value("DownloadUrl", std::string()), f.value("LastModified", std::string())};
        int xp = 0;
        // The last five characters are cut off and the rest read as a number: "250000.save" gives
        // 250000. A name such as "backup.save" stays in the list with 0.
        if (name.size() > 5 && ParseInt(std::string_view(name).substr(0, name.size() - 5), xp)) entry.xp = xp;
        out.push_back(std::move(entry));
    }
    return out;
}

// Starts at most one upload check a day: it applies the conditions that can be tested locally,
// then asks for the stored files, and OnGetFileMeta decides.
void PlayfabFacebookAuth::CloudSave() {
    MyGameData* profile = MyGameData::control.Get();
    if (!client_ || !PlayFabConnected || !profile) return;
    const int today = TodayNumber();
    const int last = Prefs().GetInt("LastCloudSave", 0);
    // 0 means no save was ever recorded. With a last save on day 2190, day 2190 stops here and day
    // 2191 goes on.
    if (last != 0 && today - last < 1) return;
    if (profile->rep < kCloudSaveMinimumXp) return;
    // The file calls name the entity, so nothing can be listed without its id and type.
    if (entityId.empty() || entityType.empty()) return;
    client_->Call("/File/GetFiles", {{"Entity", {{"Id", entityId}, {"Type", entityType}}}},
                  [this](const AccountResult& r) {
                      if (!r.ok) {
                          engine::Log::Error(r.ErrorReport());
                          return;
                      }
                      OnGetFileMeta(r);
                  });
}

void PlayfabFacebookAuth::OnGetFileMeta(const AccountResult& listing) {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return;
    std::vector<SaveFileEntry> files = SaveFiles(listing);
    // Below any real progress, so an empty listing does not hold the upload back.
    int highest = -1;
    for (const SaveFileEntry& f : files) highest = std::max(highest, f.xp);
    // Equal progress counts as saved already. With 250000 and 300000 stored and a local rep of
    // 280000, the highest is 300000 and nothing is sent.
    if (highest >= profile->rep) {
        engine::Log::Debug("Current Save File higher than Local.");
        return;
    }
    // The stored files go only once the new one is final: a failed upload must
    // not leave the account with no cloud save at all.
    replacedFiles_.clear();
    for (const SaveFileEntry& f : files) replacedFiles_.push_back(f.name);
    // The count covers one save with its retries, so it starts again here and not in
    // UploadCloudSave, which the retries call.
    lockRetries_ = 0;
    UploadCloudSave();
}

// Four steps, each sent from the answer before it: ask for an upload address, put the bytes there,
// finalize the file, then clean up in OnUploadFinalized. True means the first request was sent,
// not that the save is stored.
bool PlayfabFacebookAuth::UploadCloudSave() {
    MyGameData* profile = MyGameData::control.Get();
    if (!client_ || !profile) return false;
    // The file name and the list of replaced files are members shared by all steps, so a second
    // upload must not begin while one is under way.
    if (GlobalFileLock != 0) {
        engine::Log::Error(kLockRefusal);
        return false;
    }
    // The name carries the progress, a rep of 250000 giving "250000.save", which is what SaveFiles
    // reads back. The later steps use this member and not the rep, which may grow meanwhile.
    ActiveUploadFileName = std::to_string(profile->rep) + ".save";
    // Held until OnUploadFinalized or the abort step below sets it back to 0.
    GlobalFileLock = 1;
    const json entity = {{"Id", entityId}, {"Type", entityType}};
    client_->Call(
        "/File/InitiateFileUploads", {{"Entity", entity}, {"FileNames", {ActiveUploadFileName}}},
        [this, entity](const AccountResult& r) {
            // The service still has an upload open for this entity. It is aborted and the whole
            // upload begun again, a limited number of times.
            if (!r.ok && r.errorCode == services::account::kFileOperationPending) {
                if (lockRetries_ >= kMaxLockRetries) {
                    // The lock stays held: a file that stays locked is not fought over for the rest of the run.
                    engine::Log::Error("File upload gave up after " + std::to_string(lockRetries_) +
                                       " aborts: " + r.ErrorReport());
                    return;
                }
                ++lockRetries_;
                client_->Call("/File/AbortFileUploads", {{"Entity", entity}, {"FileNames", {ActiveUploadFileName}}},
                              [this](const AccountResult& abort) {
                                  if (!abort.ok) {
                                      engine::Log::Error(abort.ErrorReport());
                                      return;
                                  }
                                  UploadCloudSave();
                              });
                // Released so that the UploadCloudSave in the abort's answer gets past its own
                // check; with the lock still held it would be refused.
                GlobalFileLock = 0;
                return;
            }
            if (!r.ok) {
                engine::Log::Error(r.ErrorReport());
                return;
            }
            const json details = r.data.value("UploadDetails", json::array());
            // The first entry is the one used, as one file was asked for; its address must be
            // there and be a string.
            if (!details.is_array() || details.empty() || !details[0].is_object() ||
                !details[0].contains("UploadUrl") || !details[0]["UploadUrl"].is_string()) {
                engine::Log::Error("File upload: the answer names no upload address");
                return;
            }
            MyGameData* profile = MyGameData::control.Get();
            if (!profile) return;
            try {
                // Saved before ExtData is read, so the bytes sent are the ones this save leaves
                // there.
                profile->Save();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("File upload: ") + e.what());
                return;
            }
            // A copy, because the profile may change while the upload is on its way.
            std::string bytes(profile->ExtData.begin(), profile->ExtData.end());
            client_->PutBytes(details[0]["UploadUrl"].get<std::string>(), std::move(bytes),
                              [this, entity](const services::HttpResponse& put) {
                                  if (!put.succeeded()) {
                                      engine::Log::Error(put.error);
                                      return;
                                  }
                                  // Sent only after the bytes have arrived; the old files are
                                  // still in place until this succeeds.
                                  client_->Call("/File/FinalizeFileUploads",
                                                {{"Entity", entity}, {"FileNames", {ActiveUploadFileName}}},
                                                [this](const AccountResult& fin) {
                                                    if (!fin.ok) {
                                                        engine::Log::Error(fin.ErrorReport());
                                                        return;
                                                    }
                                                    OnUploadFinalized();
                                                });
                              });
        });
    return true;
}

// Runs once the new file is final: frees the lock, records the day, notes the device on the
// account and removes the files that the save replaces.
void PlayfabFacebookAuth::OnUploadFinalized() {
    engine::Log::Debug("File upload success: " + ActiveUploadFileName);
    GlobalFileLock = 0;
    // Recorded only here, so an attempt that failed does not count as the day's save.
    Prefs().SetInt("LastCloudSave", TodayNumber());
    MyGameData* profile = MyGameData::control.Get();
    client_->Call("/Client/UpdateUserData",
                  {{"Data",
                    {{"CloudSaveDeviceID", engine::Platform::Current().deviceUniqueIdentifier()},
                     {"AndroidGameServiceID", profile ? profile->GameServicesID : std::string()}}}},
                  [](const AccountResult& r) {
                      if (r.ok)
                          engine::Log::Debug("Successfully updated user data");
                      else
                          engine::Log::Error("Got error setting user data: " + r.ErrorReport());
                  });
    std::vector<std::string> old;
    // The file just written must never be among those deleted, even if the earlier listing held
    // the same name.
    for (const std::string& name : replacedFiles_)
        if (name != ActiveUploadFileName) old.push_back(name);
    replacedFiles_.clear();
    // A first save replaces nothing, so no delete request is sent.
    if (old.empty()) return;
    client_->Call("/File/DeleteFiles", {{"Entity", {{"Id", entityId}, {"Type", entityType}}}, {"FileNames", old}},
                  [](const AccountResult& r) {
                      if (r.ok)
                          engine::Log::Debug("Old Save Removed from PF");
                      else
                          engine::Log::Error(r.ErrorReport());
                  });
}

// Fetches the stored save with the most progress and offers it to the player. Nothing local
// changes until Restore is pressed.
void PlayfabFacebookAuth::GetCloudSave() {
    if (!PlayFabConnected || !client_) return;
    client_->Call("/File/GetFiles", {{"Entity", {{"Id", entityId}, {"Type", entityType}}}},
                  [this](const AccountResult& r) {
                      if (!r.ok) {
                          engine::Log::Error(r.ErrorReport());
                          return;
                      }
                      std::vector<SaveFileEntry> files = SaveFiles(r);
                      if (files.empty()) return;
                      // The one with the most progress, wherever the listing puts it.
                      const SaveFileEntry* best = &files.front();
                      for (const SaveFileEntry& f : files)
                          if (f.xp > best->xp) best = &f;
                      // Copied by value, because the list ends with this callback while the
                      // download is answered later.
                      SaveFileEntry chosen = *best;
                      client_->GetBytes(chosen.downloadUrl, [this, chosen](const services::HttpResponse& got) {
                          if (!got.succeeded()) {
                              engine::Log::Error(got.error);
                              return;
                          }
                          OnDownloadedSaveFile(chosen, got.body);
                      });
                  });
}

// Decodes the save only to check it and to describe it in the dialog; Restore then works from the
// raw bytes.
void PlayfabFacebookAuth::OnDownloadedSaveFile(const SaveFileEntry& file, const std::string& bytes) {
    PlayerProgress record;
    try {
        record = DeserializePlayerProgress(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Restore failed: the cloud save is damaged: ") + e.what());
        return;
    }
    // A record without progress is not worth offering, and the player sees no dialog.
    if (record.rep <= 0) return;
    int cars = 0;
    for ([[maybe_unused]] const OwnedCar& car : record.OwnedCars) ++cars;
    std::string modified = file.lastModified;
    // "2026-12-27T05:10:00Z" becomes "2026-12-27 05:10:00"; the time is not converted to the local
    // zone.
    std::replace(modified.begin(), modified.end(), 'T', ' ');
    if (!modified.empty() && modified.back() == 'Z') modified.pop_back();
    // Hash writes zero as nothing, so a save without cash shows "Cash: " with no number.
    std::string message = "Owned Cars: " + Hash(cars) + "\nDriver Level: " +
                          Hash(MyGameData::GetPlayerLevelExternal(record.rep)) + "\nCash: " + Hash(record.cash) +
                          "\nModified Date: " + modified + "\n";
    engine::Platform::Current().dialogs().Show(
        {"Support Code",
         message,
         {{"Restore",
           [bytes] {
               engine::Log::Debug("Restore button pressed");
               // Looked up when the button is pressed, which may be long after the dialog was
               // opened.
               MyGameData* profile = MyGameData::control.Get();
               if (!profile) return;
               engine::Log::Debug("Data loaded. data Length: " + std::to_string(bytes.size()));
               // Kept so that the local save data can be put back if loading or writing the
               // cloud's copy throws.
               std::vector<std::uint8_t> kept = profile->ExtData;
               profile->ExtData.assign(bytes.begin(), bytes.end());
               try {
                   profile->SaveFromCloud();
                   profile->Save();
               } catch (const std::exception& e) {
                   profile->ExtData = std::move(kept);
                   engine::Log::Error(std::string("Restore failed: ") + e.what());
                   return;
               }
               services::Analytics().SetUserProperty("is_preFB_user", "true");
               // Reached only after a successful restore; the scene is loaded afresh so that the
               // game goes on from the restored profile.
               engine::SceneManager::LoadScene("SplashScreen");
           }},
          {"Cancel", [] { engine::Log::Debug("Cancel button pressed"); }}}});
}

// Connects the service if need be, which can wait for its start, and reports through `done` even
// when there is none.
void PlayfabFacebookAuth::SignInGameServices(std::function<void(bool success, const std::string& error)> done) {
    ConnectService();
    if (!playGames_) {
        if (done) done(false, "no game service is reachable");
        return;
    }
    std::string name = Prefs().GetString("PlayerName", kDefaultPlayerName);
    if (name == kDefaultPlayerName) name.clear();
    playGames_->Authenticate(name, std::move(done));
}

void PlayfabFacebookAuth::PrepareAndroidCloudSave() {
    engine::Log::Info("Start PrepareAndroidCloudSave");
    if (!MyGameData::control) return;
    // The work runs as a coroutine because the picture must wait for the end of a frame.
    StartCoroutine(MakeScreenshotAndSaveGameData());
}

// Makes two independent saves: the account's cloud save, then a game-service snapshot with a
// picture of the screen.
engine::Routine PlayfabFacebookAuth::MakeScreenshotAndSaveGameData() {
    // Done before the game-service check, so a player without game services still gets the
    // account's save.
    if (PlayFabConnected) CloudSave();
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile || !profile->GameServicesConnected || !playGames_) co_return;
    engine::Log::Info("Start MakeScreenshotAndSaveGameData");
    co_await engine::WaitForEndOfFrame();  // the screen is fully drawn
    // The cover is what the screen shows; a run with no screen to read has none.
    std::vector<std::uint8_t> cover;
    if (engine::Platform::Current().gallery().canCaptureScreen())
        cover = engine::Platform::Current().gallery().CaptureScreenPng();
    // The slot is drawn outside the game's seeded random source: whether a draw
    // happens depends on the sign-in's answer, which must not shift the draws
    // of a repeatable run.
    std::uint8_t draw[4];
    engine::crypto::SecureRandomBytes(draw);
    // Joins the four random bytes into one number, the first being the lowest.
    const std::uint32_t value = std::uint32_t(draw[0]) | std::uint32_t(draw[1]) << 8 | std::uint32_t(draw[2]) << 16 |
                                std::uint32_t(draw[3]) << 24;
    // Gives slots 1 to 20: a value of 45 leaves 5 and names "Tarmacus-6". A slot drawn again is
    // written over, so a player has at most twenty of these.
    const std::string name = "Tarmacus-" + std::to_string(1 + value % 20);
    const std::string description = "Modified data at: " + engine::DateTime::Now().ToString("MM/dd/yyyy H:mm");
    // A slot not used before is created by the opening, so a missing saved game is no error here.
    playGames_->Open(name, true, [this, description, cover](SavedGameRequestStatus status, const SavedGame* game,
                                                            const std::string& error) {
        if (status == SavedGameRequestStatus::Failure) {
            engine::Log::Error("Open Snapshots Failed: " + error);
            return;
        }
        // Read again, because the opening is answered in a later frame and the pointer from before
        // the wait may be stale.
        const MyGameData* profile = MyGameData::control.Get();
        if (status == SavedGameRequestStatus::Conflict || !game || !profile) return;
        // Progress 10 and a played time of 1000 ms are fixed values, so the selection screen lists
        // these saves as "Played 0:01".
        playGames_->CommitAndClose(*game, profile->ExtData, {description, 10, 1000, cover},
                                   [](bool ok, const std::string& commitError) {
                                       if (ok)
                                           engine::Log::Debug("CommitAndClose Snapshots Success");
                                       else
                                           engine::Log::Error("CommitAndClose Snapshots Failed: " + commitError);
                                   });
    });
}
