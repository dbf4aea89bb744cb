/*
 * Runs an ENet connection on a worker thread and trades data with the caller's thread through two
 * vectors under one mutex. Connect encodes the hello and starts Run, which sends it once the link
 * is up, then alternates between reading the host and sending what Send queued. Decoded packets
 * and changes of the link go to incoming_, which TakeEvents empties. Run ends by pushing a
 * Disconnected event with the reason, whichever way it ends.
 */
#include "services/rooms/room_client.h"

#include <enet/enet.h>


namespace services::rooms {

namespace {

struct EnetLibrary {
    EnetLibrary() { enet_initialize(); }
    ~EnetLibrary() { enet_deinitialize(); }
};

}  // namespace

RoomConnection::~RoomConnection() { Disconnect(); }

void RoomConnection::Connect(const std::string& host, int port, Hello hello) {
    Disconnect();
    stop_ = false;
    thread_ = std::thread(&RoomConnection::Run, this, host, port, Encode(hello));
}

// The lock comes after the join, since Run takes mutex_ to push its last event and joining with it
// held would deadlock. incoming_ is kept, so the next TakeEvents still returns that Disconnected
// event.
void RoomConnection::Disconnect() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    connected_ = false;
    std::lock_guard lock(mutex_);
    outgoing_.clear();
}

void RoomConnection::Send(const Message& message, bool reliable) {
    std::lock_guard lock(mutex_);
    outgoing_.emplace_back(Encode(message), reliable);
}

std::vector<ConnectionEvent> RoomConnection::TakeEvents() {
    std::lock_guard lock(mutex_);
    std::vector<ConnectionEvent> out;
    out.swap(incoming_);
    return out;
}

void RoomConnection::Push(ConnectionEvent event) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(event));
}

void RoomConnection::Run(std::string hostName, int port, std::string hello) {
    static EnetLibrary library;
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    if (!host || enet_address_set_host(&address, hostName.c_str()) != 0) {
        if (host) enet_host_destroy(host);
        Push({ConnectionEvent::Kind::Disconnected, {}, "cannot reach " + hostName});
        return;
    }
    address.port = enet_uint16(port);
    ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
    bool up = false;
    std::string reason = "the connection was closed";
    while (!stop_ && peer) {
        ENetEvent event;
        int got = enet_host_service(host, &event, 5);
        while (got > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                up = true;
                connected_ = true;
                ENetPacket* p = enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE);
                enet_peer_send(peer, 0, p);
                Push({ConnectionEvent::Kind::Connected, {}, {}});
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::optional<Message> m = Decode(
                    std::string_view(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength));
                enet_packet_destroy(event.packet);
                if (m) Push({ConnectionEvent::Kind::Received, std::move(*m), {}});
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                reason = up ? "the server closed the connection or timed out" : "the server could not be reached";
                // A null peer tells the code after the loop that the link is already gone, so it
                // keeps this reason and sends no disconnect.
                peer = nullptr;
                break;
            }
            got = enet_host_check_events(host, &event);
        }
        if (!peer) break;
        std::vector<std::pair<std::string, bool>> out;
        {
            std::lock_guard lock(mutex_);
            // Until the link is up messages stay queued, so ENet gets the hello before them.
            // Swapping under the lock lets Send go on while ENet works.
            if (up) out.swap(outgoing_);
        }
        for (auto& [bytes, reliable] : out) {
            ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
            // ENet takes over the packet only when the send succeeds; after a failure it is still
            // ours to free.
            if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
        }
        enet_host_flush(host);
    }
    if (peer) {
        enet_peer_disconnect_now(peer, 0);
        reason = "disconnected by the client";
    }
    enet_host_destroy(host);
    connected_ = false;
    Push({ConnectionEvent::Kind::Disconnected, {}, reason});
}

}  // namespace services::rooms
