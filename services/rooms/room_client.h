#pragma once
// The client side of the room service: RoomConnection runs the ENet
// connection on a thread of its own; the main thread sends through it and
// takes what arrived with TakeEvents (Network does, each frame).

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/room_protocol.h"

namespace services::rooms {

struct ConnectionEvent {
    enum class Kind { Connected, Disconnected, Received };
    Kind kind = Kind::Received;
    Message message;     // Received
    std::string reason;  // Disconnected
};

class RoomConnection {
public:
    RoomConnection() = default;
    ~RoomConnection();
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    // Starts connecting; `hello` goes first once the connection stands.
    // A connection under way is closed first.
    void Connect(const std::string& host, int port, Hello hello);
    void Disconnect();
    void Send(const Message& message, bool reliable = true);
    bool connected() const { return connected_; }

    // Everything that arrived since the last call, in order.
    std::vector<ConnectionEvent> TakeEvents();

private:
    void Run(std::string host, int port, std::string hello);
    void Push(ConnectionEvent event);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::vector<std::pair<std::string, bool>> outgoing_;  // guarded by mutex_
    std::vector<ConnectionEvent> incoming_;               // guarded by mutex_
};

}  // namespace services::rooms
