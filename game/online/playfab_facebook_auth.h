#pragma once
// PlayfabFacebookAuth: the account singleton. It logs the player into the
// account service with the device's identifier, keeps the account's identity
// for the run, writes and reads the account's data after each login, makes
// the daily cloud save of the save bytes and restores one on request. The
// service is the one named in online.json ("accountServiceHost"); with none
// named, the component runs the service itself on a loopback port with its
// data in the data folder, so an offline player keeps a working account.
//
// Facebook and Sign in with Apple are not available in this build: the
// start-up order falls through to the device-ID login.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "services/account/account_client.h"

namespace services::account {
class AccountServer;
}

class PlayfabFacebookAuth final : public engine::Behaviour {
public:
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

    // Player messages go to the scene's header bar, which sets this while it is enabled.
    std::function<void(const std::string&)> notify;

    static PlayfabFacebookAuth* Instance() { return _instance.Get(); }

    PlayfabFacebookAuth();
    ~PlayfabFacebookAuth() override;
    void Awake() override;
    void Start() override;
    void Update() override;  // delivers the service's results

    void CheckPlayfabLogin();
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

    // Lets the calls under way, and the calls their answers send, finish for
    // at most `limit` of real time, without frames: the end of a run must not
    // drop the login's answer or a write it was about to send. True when
    // nothing is left in flight.
    bool FinishPendingCalls(std::chrono::milliseconds limit);

    // Where the service is reached; empty before Start.
    const std::string& serviceUrl() const;
    // The session of the last login, which the room server checks; empty when none.
    const std::string& SessionTicket() const;
    // Points the component at a service before Start (tests, tools).
    void UseService(std::string url);

private:
    struct SaveFileEntry {
        std::string name;
        int xp = 0;
        std::string downloadUrl;
        std::string lastModified;
    };
    void ConnectService();
    void OnLoginSucceeded(const services::account::AccountResult& result);
    // The account's save files in the listing, with the XP their names carry.
    std::vector<SaveFileEntry> SaveFiles(const services::account::AccountResult& listing);
    void OnGetFileMeta(const services::account::AccountResult& listing);
    void OnUploadFinalized();
    void OnDownloadedSaveFile(const SaveFileEntry& file, const std::string& bytes);
    void Notify(const std::string& message);

    std::unique_ptr<services::account::AccountServer> embedded_;
    std::unique_ptr<services::account::AccountClient> client_;
    std::string serviceUrl_;
    std::vector<std::string> replacedFiles_;  // deleted once the new upload is final
    int lockRetries_ = 0;
};
