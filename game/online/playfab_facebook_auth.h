#pragma once
// PlayfabFacebookAuth: the account singleton. It logs the player into the
// account service with the device's identifier, keeps the account's identity
// for the run, writes and reads the account's data after each login, makes
// the daily cloud save of the save bytes and restores one on request. The
// service is the one named in online.json ("accountServiceHost"); with none
// named, the component runs the service itself on a loopback port with its
// data in the data folder, so an offline player keeps a working account. That
// service starts on a thread of its own from Awake, while the scene loads;
// the first use of the service waits for it.
//
// The start-up login is Sign in with Apple when an earlier run signed in so,
// else the social login when the device holds a logged-in user, else the
// device's identifier. Both sign-in providers, and the platform game service
// (sign-in and saved games), are stand-ins served by the same account server.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/online/apple_sign_in_manager.h"
#include "game/online/facebook_sdk.h"
#include "game/online/play_games.h"
#include "game/online/social_keychain.h"
#include "services/account/account_client.h"

namespace services::account {
class AccountServer;
}

class PlayfabFacebookAuth final : public engine::Behaviour {
public:
    // The in-process service serves one player: a few requests at a time.
    static constexpr int kEmbeddedWorkerThreads = 4;
    static inline engine::Ref<PlayfabFacebookAuth> _instance;
    bool facebookConnected = false;
    bool appleConnected = false;
    bool PlayFabConnected = false;
    std::string facebookDisplayName;
    std::string facebookId;
    std::string facebookName;
    std::string entityId, entityType;
    std::string PlayfabID;
    bool playfabInit = false;  // a device-ID login is in flight
    std::string ActiveUploadFileName;
    int GlobalFileLock = 0;    // 1 from the start of an upload until its finalize succeeds
    std::string _message;
    std::unique_ptr<AppleSignInManager> appleSignInManager;  // made on first need

    // Player messages go to the scene's header bar, which sets this while it is enabled.
    std::function<void(const std::string&)> notify;

    static PlayfabFacebookAuth* Instance() { return _instance.Get(); }

    PlayfabFacebookAuth();
    ~PlayfabFacebookAuth() override;
    void Awake() override;
    void Start() override;
    void Update() override;  // delivers the service's results

    void CheckPlayfabLogin();
    void StartLink();
    void AppleSignin();
    void CheckAutomaticAppleLogin();
    // The social login's continuation; `result` is empty when the SDK had a user already.
    void OnFacebookLoggedIn(const FacebookLoginResult* result);
    void FacebookLogout();
    void LogoutApple();
    void Logout();
    void RemovePlayfabAccount();
    void DeletePlayerAccount() { RemovePlayfabAccount(); }
    void UpdatePlayfabDisplayName();
    void SetMessage(const std::string& message, bool error);

    void SetUserData();
    void GetUserData();
    void CloudSave();
    void GetCloudSave();
    // False, and nothing sent, while another upload holds the lock.
    bool UploadCloudSave();

    // Whole local days from 2020-01-01 to now (DateTime's clock).
    static int TodayNumber();
    // How many times one upload aborts and retries a file lock before it gives up.
    static constexpr int kMaxLockRetries = 3;

    // Lets the calls under way of every client (the account's, the sign-in
    // providers' and the game services'), and the calls their answers send, finish for
    // at most `limit` of real time, without frames: the end of a run must not
    // drop the login's answer or a write it was about to send. True when
    // nothing is left in flight.
    bool FinishPendingCalls(std::chrono::milliseconds limit);

    // The session of the last login, which the room server checks; empty when none.
    const std::string& SessionTicket() const;
    // The cloud-save hand-off of an event finish: the account's daily cloud
    // save, then, while the game services are signed in, the saved game.
    void PrepareAndroidCloudSave();
    // Signs in to the game services once; `done` runs with the outcome.
    void SignInGameServices(std::function<void(bool success, const std::string& error)> done);
    // The game services' client; empty before the service is connected.
    PlayGames* gameServices() { return playGames_.get(); }
    FacebookSdk* facebook() { return facebook_.get(); }

    // Where the service is reached; empty before Start.
    const std::string& serviceUrl() const;
    // Connects to the service now (starting the in-process one when none is
    // named) and returns its address; empty when none could be reached.
    const std::string& EnsureService();
    // Points the component at a service before Start (tests, tools).
    void UseService(std::string url);
    // Requests sent and not yet answered, of every client the component runs.
    std::size_t requestsInFlight() const;

private:
    struct SaveFileEntry {
        std::string name;
        int xp = 0;
        std::string downloadUrl;
        std::string lastModified;
    };
    // What starting the in-process service gave: the server, or none, and the errors to log.
    struct EmbeddedStart {
        std::unique_ptr<services::account::AccountServer> server;
        std::vector<std::string> errors;
    };
    static EmbeddedStart StartEmbedded(const std::filesystem::path& dataFolder);
    // Starts the in-process service on a thread of its own when no service is named.
    void BeginEmbeddedStart();
    void ConnectService();
    // Start's connection and login, once the service is there.
    void LogInAtStart();
    // Runs the callbacks of every client's finished requests.
    void PollClients();
    // Algorithm of the device-ID and Apple logins' answers.
    void OnLoginResult(const services::account::AccountResult& result);
    // What every successful login does next; false when the answer holds no session.
    bool TakeLogin(const services::account::AccountResult& result);
    void AfterLogin(const std::string& playFabId);
    void ProcessUser(const std::string& error, const nlohmann::json& answer);
    void LoginWithApple(const std::string& identityToken);
    engine::Routine MakeScreenshotAndSaveGameData();
    // The account's save files in the listing, with the XP their names carry.
    std::vector<SaveFileEntry> SaveFiles(const services::account::AccountResult& listing);
    void OnGetFileMeta(const services::account::AccountResult& listing);
    void OnUploadFinalized();
    void OnDownloadedSaveFile(const SaveFileEntry& file, const std::string& bytes);
    void Notify(const std::string& message);

    std::unique_ptr<services::account::AccountServer> embedded_;
    std::future<EmbeddedStart> embeddedStart_;  // the in-process service while it starts
    std::unique_ptr<services::account::AccountClient> client_;
    std::unique_ptr<SocialKeychain> keychain_;
    std::unique_ptr<FacebookSdk> facebook_;
    std::unique_ptr<PlayGames> playGames_;
    std::string serviceUrl_;
    std::vector<std::string> replacedFiles_;  // deleted once the new upload is final
    int lockRetries_ = 0;
    bool loginWaiting_ = false;  // Start came while the in-process service was still starting
};

// True when `component` rides on a later copy of the profile's object, which
// goes away with that copy: the caller adds its kind to the live profile's
// object in its place, so that it lasts the run as the profile does.
bool MovedToLiveProfile(engine::Behaviour& component);
