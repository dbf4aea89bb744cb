#pragma once
// A stand-in for the advertising network's service, on loopback, for tests and
// local play. Each unit is told how to behave: whether it has an ad to fill a
// load, and how a show ends. Units nobody configured fill and complete.
//   POST /v1/init, GET /v1/ads/{unit}, POST /v1/ads/{unit}/show   (see HttpAdNetwork)
//   POST /admin/units/{unit}  {"fill": bool, "outcome": "completed"|"skipped"|"failed", "seconds": n}

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace services {

struct AdUnitBehaviour {
    bool fill = true;
    std::string outcome = "completed";
    float seconds = 0.5f;
};

class AdStandInServer {
public:
    // Binds 127.0.0.1 at `port` (0: a free one), over HTTPS when a certificate
    // and its key (PEM files) are given. Throws std::runtime_error when it cannot.
    explicit AdStandInServer(int port = 0, const std::string& certificate = {}, const std::string& privateKey = {});
    ~AdStandInServer();

    int port() const { return port_; }
    std::string url() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }

    // Game identifiers accepted by init; empty: any.
    void AcceptGames(std::set<std::string> gameIds);
    void SetUnit(const std::string& unit, AdUnitBehaviour behaviour);
    int shows(const std::string& unit) const;

    void Start();  // on a thread of its own
    void Stop();

private:
    AdUnitBehaviour UnitBehaviour(const std::string& unit) const;

    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    bool tls_ = false;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::set<std::string> games_;
    std::map<std::string, AdUnitBehaviour> units_;
    std::map<std::string, int> shows_;
};

}  // namespace services
