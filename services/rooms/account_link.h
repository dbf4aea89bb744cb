#pragma once
// AccountLink: a room server's calls to the account service, made on a
// worker thread so that no room waits on HTTP. It checks players' sessions
// (the account a session stands for is the player's user ID), publishes this
// server's rooms to the directory the room servers share, and reads the rooms
// the others run. Calls carry the room-server key of the service's
// configuration. The server's loop takes what came with Take.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/room_protocol.h"

namespace services::rooms {

struct AccountLinkConfig {
    std::string url;      // the account service, "http://host:port"
    std::string key;      // the room-server key
    std::string server;   // this server's name in the directory
    std::string address;  // where players reach this server, "host:port"
    std::chrono::milliseconds publishEvery{1000};
};

// A room of the directory, run by this server or another.
struct ListedRoomInfo {
    std::string version;
    RoomInfo info;
    std::string server, address;
};

class AccountLink {
public:
    static constexpr std::size_t kMaxPendingChecks = 1024;
    static constexpr std::size_t kMaxVersions = 16;  // app versions whose rooms are read back

    explicit AccountLink(AccountLinkConfig config);  // throws std::invalid_argument for a URL it cannot use
    ~AccountLink();  // withdraws this server's rooms from the directory
    AccountLink(const AccountLink&) = delete;
    AccountLink& operator=(const AccountLink&) = delete;

    // Asks whose session `token` is; false when too many checks wait already.
    // A player of an app version whose rooms were not read yet is answered
    // after a reading that has them, so its first join finds every server's rooms.
    bool CheckSession(std::uint64_t client, std::string token, std::string version);
    struct Checked {
        std::uint64_t client = 0;
        std::string userId;  // empty: the session is not valid
        std::string error;   // why, for the log
    };

    // This server's rooms now, published at the next round; `versions` are the
    // app versions whose rooms to read back from the directory.
    void SetListing(std::vector<ListedRoomInfo> rooms, std::set<std::string> versions);

    // What came since the last call: the other servers' rooms when a new
    // reading came, and the sessions checked. Taken together, so that a player
    // is let in with the reading its check waited for.
    struct Results {
        std::optional<std::vector<ListedRoomInfo>> directory;
        std::vector<Checked> checked;
    };
    Results Take();

private:
    void Run();
    // The checks that wait, then a round when one is due; called and returns with `lock` held.
    void Serve(std::unique_lock<std::mutex>& lock);
    // Publishes this server's rooms and reads the others'; called and returns with `lock` held.
    void Round(std::unique_lock<std::mutex>& lock);
    std::string Post(const std::string& path, const std::string& body, int* status);

    AccountLinkConfig config_;
    std::string host_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;                                            // guarded by mutex_
    struct Check {
        std::uint64_t client;
        std::string token, version;
    };
    std::deque<Check> checks_;                                     // guarded by mutex_
    std::vector<Checked> checked_;                                 // guarded by mutex_
    std::vector<ListedRoomInfo> listing_;                          // guarded by mutex_
    std::set<std::string> versions_;                               // guarded by mutex_
    std::map<std::string, std::chrono::steady_clock::time_point> arriving_;  // guarded by mutex_
    std::chrono::steady_clock::time_point nextRound_;              // guarded by mutex_
    std::optional<std::vector<ListedRoomInfo>> directory_;         // guarded by mutex_
    std::thread thread_;
};

}  // namespace services::rooms
