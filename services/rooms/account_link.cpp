/*
 * Exchanges sessions and room lists with an account service over plain HTTP from one worker
 * thread. Callers queue checks and hand in a listing; Run wakes for a check or the clock, Serve
 * posts the checks, and Round publishes the listing and reads back the rooms of other servers.
 * Results gather in directory_ and checked_ until Take swaps them out. The shared state is under
 * mutex_, which the worker gives up around its posts, so callers do not wait on the network.
 */
#include "services/rooms/account_link.h"

#include <httplib.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace services::rooms {

namespace {

using nlohmann::json;

// An empty value becomes null. A float is written with a fraction or exponent, 2.0f as 2.0, so
// FromJson reads it back as a float and not as an integer.
json ToJson(const Value& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

// What the directory says is as untrusted as a packet: the room list's bounds hold.
std::optional<Value> FromJson(const json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number_integer()) {
        const std::int64_t i = j.get<std::int64_t>();
        // Checked in 64 bits before narrowing: 3000000000 is above 2147483647 and is refused
        // instead of turning negative.
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        return Value(std::int32_t(i));
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Written as a negation so that NaN, which fails every comparison, is refused too. 1e39
        // fits a double but not a float, whose largest value is about 3.4e38.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
        return Value(float(d));
    }
    if (j.is_string() && j.get_ref<const std::string&>().size() <= kMaxStreamBytes) return Value(j.get<std::string>());
    return std::nullopt;
}

// Texts from players may hold bytes that are not UTF-8: replaced, never thrown over.
std::string Body(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<ListedRoomInfo> ReadRoom(const json& r, const std::string& version) {
    if (!r.is_object()) return std::nullopt;
    ListedRoomInfo room;
    room.version = version;
    auto text = [&](const char* key) {
        auto it = r.find(key);
        // A missing or mistyped text reads as empty; the check on name and address below then
        // refuses the room, while an empty server name passes.
        return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    room.info.name = text("Name");
    room.server = text("Server");
    room.address = text("Address");
    auto count = [&](const char* key) -> std::optional<std::int32_t> {
        auto it = r.find(key);
        // 0 to 255 is accepted; 256, -1, 3.5 or a missing key give no count, and the room is
        // refused.
        if (it == r.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 255)
            return std::nullopt;
        return std::int32_t(it->get<std::int64_t>());
    };
    auto flag = [&](const char* key) {
        auto it = r.find(key);
        return it != r.end() && it->is_boolean() && it->get<bool>();
    };
    const std::optional<std::int32_t> players = count("PlayerCount"), max = count("MaxPlayers");
    if (!players || !max) return std::nullopt;
    room.info.playerCount = *players;
    room.info.maxPlayers = *max;
    room.info.isOpen = flag("IsOpen");
    room.info.isVisible = flag("IsVisible");
    if (room.info.name.empty() || room.info.name.size() > kMaxText || room.address.empty() || room.address.size() > kMaxText)
        return std::nullopt;
    // Properties are optional: absent or not an object leaves the room with none. Once present,
    // too many of them, a long key or one unreadable value refuses the whole room rather than
    // listing it with part of its properties.
    if (auto p = r.find("Properties"); p != r.end() && p->is_object()) {
        if (p->size() > kMaxProperties) return std::nullopt;
        for (const auto& [k, v] : p->items()) {
            std::optional<Value> value = FromJson(v);
            if (!value || k.size() > kMaxText) return std::nullopt;
            room.info.properties[k] = *value;
        }
    }
    return room;
}

}  // namespace

AccountLink::AccountLink(AccountLinkConfig config) : config_(std::move(config)) {
    const std::string prefix = "http://";
    if (config_.url.rfind(prefix, 0) != 0) throw std::invalid_argument("the account service must be an http:// address");
    std::string rest = config_.url.substr(prefix.size());
    // Any path is cut off, since Post is given its own: host:8080/x becomes host:8080, then host_
    // is host and port_ is 8080. Without a colon the port is 80.
    if (auto slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
    const auto colon = rest.rfind(':');
    host_ = colon == std::string::npos ? rest : rest.substr(0, colon);
    try {
        port_ = colon == std::string::npos ? 80 : std::stoi(rest.substr(colon + 1));
    } catch (const std::exception&) {
        port_ = 0;
    }
    if (host_.empty() || port_ < 1 || port_ > 65535) throw std::invalid_argument("not an account service address: " + config_.url);
    // Started last, when host_ and port_ are set and nothing after it can throw: Run uses them
    // without a lock, and destroying a thread that still runs would end the program.
    thread_ = std::thread(&AccountLink::Run, this);
}

AccountLink::~AccountLink() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Joined before the withdrawal below, so no round under way can publish the rooms again after
    // it. The wait lasts until the worker's current Serve returns, as that does not look at stop_.
    if (thread_.joinable()) thread_.join();
    // Players should not be sent to a server that is gone.
    int status = 0;
    Post("/Rooms/PublishRooms",
         Body(json{{"Server", config_.server}, {"Address", config_.address}, {"Rooms", json::array()}}), &status);
}

bool AccountLink::CheckSession(std::uint64_t client, std::string token, std::string version) {
    {
        std::lock_guard lock(mutex_);
        if (checks_.size() >= kMaxPendingChecks) return false;
        checks_.push_back({client, std::move(token), std::move(version)});
    }
    wake_.notify_all();
    return true;
}

AccountLink::Results AccountLink::Take() {
    std::lock_guard lock(mutex_);
    Results out;
    // Swapping leaves directory_ without a value, so a reading is handed out once. A present but
    // empty list means no rooms elsewhere; an absent one means nothing new was read.
    out.directory.swap(directory_);
    out.checked.swap(checked_);
    return out;
}

void AccountLink::SetListing(std::vector<ListedRoomInfo> rooms, std::set<std::string> versions) {
    std::lock_guard lock(mutex_);
    listing_ = std::move(rooms);
    // A version read for a player still being let in stays read a while.
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(arriving_, [&](const auto& v) { return now - v.second > std::chrono::seconds(10); });
    // Added before the trim, since the caller's set may not hold them yet. The trim drops from the
    // end of the sorted set: with 17 versions, the one sorting last goes.
    for (const auto& [version, since] : arriving_) versions.insert(version);
    while (versions.size() > kMaxVersions) versions.erase(std::prev(versions.end()));
    versions_ = std::move(versions);
}

std::string AccountLink::Post(const std::string& path, const std::string& body, int* status) {
    // config_, host_ and port_ do not change after construction, so they are read without a lock.
    // Call this without holding mutex_, or the other threads would wait out the timeouts.
    httplib::Client client(host_, port_);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(3, 0);
    client.set_write_timeout(3, 0);
    httplib::Headers headers{{"X-RoomServerKey", config_.key}};
    auto res = client.Post(path, headers, body, "application/json");
    if (!res) {
        *status = 0;
        // Status 0 tells callers that no HTTP answer came; the text is then the transport error
        // instead of a body.
        return httplib::to_string(res.error());
    }
    *status = res->status;
    return res->body;
}

void AccountLink::Run() {
    std::unique_lock lock(mutex_);
    nextRound_ = std::chrono::steady_clock::now();
    while (!stop_) {
        // The wait gives up mutex_ and ends early for a stop or a queued check, otherwise when the
        // next round is due. Serve handles both cases, so the cause need not be told apart.
        wake_.wait_until(lock, nextRound_, [&] { return stop_ || !checks_.empty(); });
        if (stop_) break;
        try {
            Serve(lock);
        } catch (const std::exception& e) {
            // A round that failed halfway is tried again at the next; the server goes on.
            if (!lock.owns_lock()) lock.lock();
            std::cerr << "room server: the account service link: " << e.what() << "\n";
            nextRound_ = std::chrono::steady_clock::now() + config_.publishEvery;
        }
    }
}

void AccountLink::Serve(std::unique_lock<std::mutex>& lock) {
    {
        std::vector<Checked> answers;
        while (!checks_.empty()) {
            Check check = std::move(checks_.front());
            checks_.pop_front();
            lock.unlock();
            int status = 0;
            std::string answer = Post("/Rooms/VerifySession", Body(json{{"SessionTicket", check.token}}), &status);
            Checked checked{check.client, {}, {}};
            // With exceptions off, text that is not JSON parses to a discarded value, for which
            // is_object is false; the check then ends as a refusal.
            json j = json::parse(answer, nullptr, false);
            // What the service answers is read as warily as a packet: a throw here would end the server.
            if (status == 200 && j.is_object() && j.contains("data") && j["data"].is_object() &&
                j["data"].contains("PlayFabId") && j["data"]["PlayFabId"].is_string())
                checked.userId = j["data"]["PlayFabId"].get<std::string>();
            if (checked.userId.empty() || checked.userId.size() > kMaxText) {
                checked.userId.clear();
                checked.error = status == 0 ? "the account service did not answer: " + answer
                                            : "the account service refused the session (" + std::to_string(status) + ")";
            }
            lock.lock();
            if (!checked.userId.empty() && !versions_.count(check.version) && versions_.size() < kMaxVersions) {
                // Read that version's rooms before answering; the server lists it once the player is in.
                versions_.insert(check.version);
                arriving_[check.version] = std::chrono::steady_clock::now();
                // Makes the round below due now, so that version's rooms are asked for before the
                // answer is given out. arriving_ keeps the version through a SetListing that does
                // not name it yet.
                nextRound_ = std::chrono::steady_clock::now();
            }
            answers.push_back(std::move(checked));
        }
        // The players checked are answered even when the round fails.
        struct Answer {
            std::unique_lock<std::mutex>& lock;
            std::vector<Checked>& answers;
            std::vector<Checked>& to;
            // Runs when the block ends, after Round or through its exception. Round returns with
            // the lock held, so a new directory_ and these answers appear to Take in the same
            // step. The guard is declared after `answers`, so it is destroyed first and the vector
            // it moves from still exists.
            ~Answer() {
                if (!lock.owns_lock()) lock.lock();
                for (Checked& c : answers) to.push_back(std::move(c));
            }
        } answer{lock, answers, checked_};
        if (std::chrono::steady_clock::now() >= nextRound_) Round(lock);
    }
}

void AccountLink::Round(std::unique_lock<std::mutex>& lock) {
    {
        nextRound_ = std::chrono::steady_clock::now() + config_.publishEvery;

        json rooms = json::array();
        for (const ListedRoomInfo& r : listing_) {
            json properties = json::object();
            for (const auto& [k, v] : r.info.properties) properties[k] = ToJson(v);
            rooms.push_back({{"Version", r.version}, {"Name", r.info.name}, {"PlayerCount", r.info.playerCount},
                             {"MaxPlayers", r.info.maxPlayers}, {"IsOpen", r.info.isOpen},
                             {"IsVisible", r.info.isVisible}, {"Properties", properties}});
        }
        // Copied because SetListing may replace versions_ while the lock is off; listing_ was
        // turned into JSON above for the same reason.
        const std::set<std::string> versions = versions_;
        lock.unlock();
        int status = 0;
        std::string answer = Post("/Rooms/PublishRooms",
                                  Body(json{{"Server", config_.server}, {"Address", config_.address}, {"Rooms", rooms}}),
                                  &status);
        if (status != 200) std::cerr << "room server: the directory refused this server's rooms: " << status << " " << answer.substr(0, 200) << "\n";
        std::vector<ListedRoomInfo> others;
        bool read = status == 200;
        for (const std::string& version : versions) {
            answer = Post("/Rooms/ListRooms", Body(json{{"Version", version}}), &status);
            json j = json::parse(answer, nullptr, false);
            if (status != 200 || !j.is_object() || !j.contains("data") || !j["data"].is_object() ||
                !j["data"].contains("Rooms") || !j["data"]["Rooms"].is_array()) {
                // One unread version spoils the whole reading: a list without its rooms would look
                // as if they had closed.
                read = false;
                break;
            }
            for (const json& r : j["data"]["Rooms"])
                if (auto room = ReadRoom(r, version); room && room->server != config_.server) others.push_back(std::move(*room));
        }
        lock.lock();
        // An unread directory keeps the last reading: a hiccup must not empty every lobby.
        if (read) directory_ = std::move(others);
    }
}

}  // namespace services::rooms
