#include "services/ads/ad_stand_in_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

#include "services/http/http_listen.h"

namespace services {

namespace {

std::unique_ptr<httplib::Server> MakeServer(const std::string& certificate, const std::string& privateKey) {
    if (certificate.empty()) return std::make_unique<httplib::Server>();
    auto tls = std::make_unique<httplib::SSLServer>(certificate.c_str(), privateKey.c_str());
    // The SSL server's constructor reports a bad file only through is_valid, so it is asked here,
    // before a port is bound.
    if (!tls->is_valid())
        throw std::runtime_error("ad stand-in server: cannot use the certificate " + certificate + " with its key");
    return tls;
}

}  // namespace

AdStandInServer::AdStandInServer(int port, const std::string& certificate, const std::string& privateKey)
    : server_(MakeServer(certificate, privateKey)), tls_(!certificate.empty()) {
    server_->set_payload_max_length(4096);
    server_->Post("/v1/init", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        std::string game = req.get_param_value("gameId");
        // An empty identifier is refused even when games_ is empty and accepts others; the echoed
        // name is cut to 64 characters.
        if (game.empty() || (!games_.empty() && !games_.count(game))) {
            res.status = 403;
            res.set_content("unknown game " + game.substr(0, 64), "text/plain");
            return;
        }
        res.set_content(R"({"ok": true})", "application/json");
    });
    server_->Get(R"(/v1/ads/([A-Za-z0-9_.\-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
        AdUnitBehaviour b = UnitBehaviour(req.matches[1]);
        if (!b.fill) {
            res.status = 204;
            return;
        }
        res.set_content(nlohmann::json{{"unit", std::string(req.matches[1])}, {"creative", "stand-in video"}}.dump(),
                        "application/json");
    });
    server_->Post(R"(/v1/ads/([A-Za-z0-9_.\-]{1,64})/show)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string unit = req.matches[1];
        AdUnitBehaviour b = UnitBehaviour(unit);
        {
            // UnitBehaviour has released mutex_ by now; the mutex is not recursive, so the two
            // locks must not be nested. The count goes up whatever outcome the unit is set to.
            std::lock_guard lock(mutex_);
            ++shows_[unit];
        }
        res.set_content(nlohmann::json{{"outcome", b.outcome}, {"seconds", b.seconds}}.dump(), "application/json");
    });
    server_->Post(R"(/admin/units/([A-Za-z0-9_.\-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
        if (!j.is_object()) {
            res.status = 400;
            return;
        }
        // Fields left out or of the wrong type take the defaults, not the unit's earlier values:
        // {"fill": false} also puts the outcome back to completed and the length to 0.5 seconds.
        AdUnitBehaviour b;
        if (j.contains("fill") && j["fill"].is_boolean()) b.fill = j["fill"].get<bool>();
        if (j.contains("outcome") && j["outcome"].is_string()) b.outcome = j["outcome"].get<std::string>();
        if (j.contains("seconds") && j["seconds"].is_number()) b.seconds = j["seconds"].get<float>();
        SetUnit(req.matches[1], b);
    });
    port_ = BindServer(*server_, "127.0.0.1", port);
    if (port_ <= 0) throw std::runtime_error("ad stand-in server: cannot listen on 127.0.0.1:" + std::to_string(port));
}

AdStandInServer::~AdStandInServer() { Stop(); }

void AdStandInServer::AcceptGames(std::set<std::string> gameIds) {
    std::lock_guard lock(mutex_);
    games_ = std::move(gameIds);
}

void AdStandInServer::SetUnit(const std::string& unit, AdUnitBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    units_[unit] = std::move(behaviour);
}

int AdStandInServer::shows(const std::string& unit) const {
    std::lock_guard lock(mutex_);
    auto it = shows_.find(unit);
    return it == shows_.end() ? 0 : it->second;
}

AdUnitBehaviour AdStandInServer::UnitBehaviour(const std::string& unit) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(unit);
    return it == units_.end() ? AdUnitBehaviour{} : it->second;
}

void AdStandInServer::Start() {
    // listen_after_bind blocks until the server stops, hence the thread. The wait matters to Stop:
    // httplib's stop does nothing on a server that is not running yet, and the join would then not
    // return.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AdStandInServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace services
