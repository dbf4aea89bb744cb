#pragma once
// A player of the room-server tests: a real connection to the server, and
// everything it has received.

#include <algorithm>
#include <vector>

#include "services/rooms/room_client.h"

namespace room_test {

using services::rooms::ConnectionEvent;
using services::rooms::Message;
using services::rooms::RoomConnection;

// One player: a real connection to the server, and everything it has received.
struct Player {
    RoomConnection connection;
    std::vector<Message> received;  // pointers into it last only until the next Pump
    bool connected = false, disconnected = false;

    void Drain() {
        for (ConnectionEvent& e : connection.TakeEvents()) {
            if (e.kind == ConnectionEvent::Kind::Connected) connected = true;
            if (e.kind == ConnectionEvent::Kind::Disconnected) disconnected = true;
            if (e.kind == ConnectionEvent::Kind::Received) received.push_back(std::move(e.message));
        }
    }
    template <class T>
    const T* Last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (auto* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }
    template <class T>
    int Count() const {
        return int(std::count_if(received.begin(), received.end(), [](const Message& m) { return std::holds_alternative<T>(m); }));
    }
};

}  // namespace room_test
