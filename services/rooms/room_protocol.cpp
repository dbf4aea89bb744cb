/*
 * Turns a Message into packet bytes and back. Encode writes the variant index as one byte and runs
 * the type's Fields list with a Writer; Decode reads that byte, DecodeAlternative finds the type
 * with that index, and the same Fields list fills it through a Reader. Nested structs go back
 * through Fields from the class overloads of both. The Reader throws nothing on bad input: it
 * clears a flag, which is tested once the whole message has been read.
 */
#include "services/rooms/room_protocol.h"

#include <bit>
#include <cstring>
#include <utility>

namespace services::rooms {

namespace {

// Raw copies integers and floats straight from memory, so a big-endian host would need byte swaps
// there.
static_assert(std::endian::native == std::endian::little, "the wire format is written as the host lays it out");
// The type index travels as a single byte.
static_assert(std::variant_size_v<Message> < 256);

// Both directions walk the same field lists (Fields below), so a field can't be
// written and forgotten on reading.
class Writer {
public:
    std::string out;
    void operator()(bool v) { out += char(v ? 1 : 0); }
    void operator()(std::int32_t v) { Raw(&v, 4); }
    void operator()(float v) { Raw(&v, 4); }
    void operator()(const std::string& s) {
        (*this)(std::int32_t(s.size()));
        out += s;
    }
    void operator()(Target t) { out += char(t); }
    void operator()(const Value& v) {
        // The index is the type tag: an int 7 becomes the bytes 2, 7, 0, 0, 0, and a null is the
        // lone byte 0. The cases in Reader's switch must follow the order of the types in Value.
        out += char(v.index());
        std::visit([this](const auto& x) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) (*this)(x);
        }, v);
    }
    template <class T>
    void operator()(const std::vector<T>& items) {
        (*this)(std::int32_t(items.size()));
        for (const T& item : items) (*this)(item);
    }
    void operator()(const Properties& p) {
        (*this)(std::int32_t(p.size()));
        for (const auto& [k, v] : p) {
            (*this)(k);
            (*this)(v);
        }
    }
    template <class T>
        requires std::is_class_v<T>
    void operator()(const T& record) {
        // Fields takes a mutable reference so that the Reader can share it; the cast holds because
        // the Writer's operators only read what they are given.
        Fields(*this, const_cast<T&>(record));
    }

private:
    void Raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    // Once false it stays false. Later reads may still run and fill fields, but DecodeAlternative
    // then drops the whole message.
    bool ok = true;
    bool AtEnd() const { return in_.empty(); }

    void operator()(bool& v) {
        std::uint8_t b = Byte();
        // A byte of 2 would read as false and encode back as 0, giving one value two encodings, so
        // it is refused.
        if (b > 1) ok = false;
        v = b == 1;
    }
    void operator()(std::int32_t& v) { Raw(&v, 4); }
    void operator()(float& v) { Raw(&v, 4); }
    void operator()(std::string& s) {
        std::int32_t n = 0;
        (*this)(n);
        // Strings of every kind share the 1024-byte cap of a stream sample. The length is also
        // held against the bytes left before anything is copied: a length of 5 with 3 bytes
        // remaining fails here.
        if (!ok || n < 0 || std::size_t(n) > kMaxStreamBytes || std::size_t(n) > in_.size()) {
            ok = false;
            return;
        }
        s.assign(in_.substr(0, std::size_t(n)));
        in_.remove_prefix(std::size_t(n));
    }
    void operator()(Target& t) {
        std::uint8_t b = Byte();
        // 3 is the highest Target; a new one needs this limit raised.
        if (b > 3) ok = false;
        t = Target(b);
    }
    void operator()(Value& v) {
        switch (Byte()) {
            case 0: v = std::monostate{}; break;
            case 1: { bool b = false; (*this)(b); v = b; break; }
            case 2: { std::int32_t i = 0; (*this)(i); v = i; break; }
            case 3: { float f = 0; (*this)(f); v = f; break; }
            case 4: { std::string s; (*this)(s); v = std::move(s); break; }
            default: ok = false;
        }
    }
    template <class T>
    void operator()(std::vector<T>& items) {
        std::int32_t n = 0;
        (*this)(n);
        // Every item takes at least one byte, so a count past the bytes left is a lie.
        if (!ok || n < 0 || std::size_t(n) > in_.size() || std::size_t(n) > Bound<T>()) {
            ok = false;
            return;
        }
        items.clear();
        for (std::int32_t i = 0; i < n && ok; ++i) {
            T item{};
            (*this)(item);
            items.push_back(std::move(item));
        }
    }
    void operator()(Properties& p) {
        std::int32_t n = 0;
        (*this)(n);
        if (!ok || n < 0 || std::size_t(n) > kMaxProperties || std::size_t(n) > in_.size()) {
            ok = false;
            return;
        }
        // Keys come in ascending order, as the writer sends a map: one encoding per
        // set, and a key twice is refused.
        std::string previous;
        for (std::int32_t i = 0; i < n && ok; ++i) {
            std::string k;
            Value v;
            (*this)(k);
            (*this)(v);
            // The test on i lets an empty key come first, since previous also starts out empty.
            // Keys "a", "b" pass, while "b", "a" or "a", "a" fail.
            if (!ok || (i > 0 && k <= previous)) {
                ok = false;
                return;
            }
            previous = k;
            // Ascending keys make the end the right hint for each insert. Nothing clears p
            // beforehand: it has to arrive empty, as it does in a freshly built message.
            p.emplace_hint(p.end(), std::move(k), std::move(v));
        }
    }
    template <class T>
        requires std::is_class_v<T>
    void operator()(T& record) {
        Fields(*this, record);
    }

private:
    // The limit follows the element type, not the field, so call arguments and object data, both
    // vectors of Value, share the limit of 16. A vector of a new element type falls under that
    // limit too unless it gets a branch here.
    template <class T>
    static constexpr std::size_t Bound() {
        if constexpr (std::is_same_v<T, RoomInfo>) return kMaxRoomsListed;
        else if constexpr (std::is_same_v<T, PlayerInfo>) return kMaxPlayersListed;
        else if constexpr (std::is_same_v<T, ObjectInfo>) return kMaxCachedObjects;
        else if constexpr (std::is_same_v<T, std::string>) return kMaxProperties;
        else return kMaxArguments;
    }
    std::uint8_t Byte() {
        if (in_.empty()) {
            ok = false;
            return 0;
        }
        auto b = std::uint8_t(in_.front());
        in_.remove_prefix(1);
        return b;
    }
    // A short read still zeroes the target, so the caller never holds an unset value. The copy
    // goes through memcpy because fields in a packet have no alignment.
    void Raw(void* p, std::size_t n) {
        if (in_.size() < n) {
            ok = false;
            std::memset(p, 0, n);
            return;
        }
        std::memcpy(p, in_.data(), n);
        in_.remove_prefix(n);
    }
    std::string_view in_;
};

// The order of calls in a Fields list is the byte order on the wire, so client and server must
// change it together. A member left out of its list is neither sent nor read and keeps its default
// after decoding.
template <class A> void Fields(A& a, Vec3f& m) { a(m.x); a(m.y); a(m.z); }
template <class A> void Fields(A& a, Quatf& m) { a(m.x); a(m.y); a(m.z); a(m.w); }
template <class A> void Fields(A& a, RoomOptions& m) {
    a(m.maxPlayers); a(m.isVisible); a(m.isOpen); a(m.playerTtlMs); a(m.emptyRoomTtlMs); a(m.cleanupCacheOnLeave);
    a(m.properties); a(m.lobbyProperties);
}
template <class A> void Fields(A& a, RoomInfo& m) {
    a(m.name); a(m.playerCount); a(m.maxPlayers); a(m.isOpen); a(m.isVisible); a(m.removed); a(m.properties);
}
template <class A> void Fields(A& a, PlayerInfo& m) { a(m.actorNumber); a(m.userId); a(m.nickname); a(m.inactive); a(m.properties); }
template <class A> void Fields(A& a, ObjectInfo& m) {
    a(m.viewId); a(m.owner); a(m.creator); a(m.prefab); a(m.position); a(m.rotation); a(m.data);
}
template <class A> void Fields(A& a, Hello& m) { a(m.appVersion); a(m.token); a(m.nickname); }
// With no fields the packet is the type byte alone; anything after it makes the decode fail.
template <class A> void Fields(A&, JoinLobby&) {}
template <class A> void Fields(A&, LeaveLobby&) {}
template <class A> void Fields(A& a, CreateRoom& m) { a(m.name); a(m.options); }
template <class A> void Fields(A& a, JoinRoom& m) { a(m.name); a(m.rejoin); }
template <class A> void Fields(A& a, JoinRandom& m) { a(m.expected); a(m.expectedMaxPlayers); }
template <class A> void Fields(A& a, LeaveRoom& m) { a(m.becomeInactive); }
template <class A> void Fields(A& a, SetPlayerProperties& m) { a(m.actorNumber); a(m.properties); }
template <class A> void Fields(A& a, SetRoomProperties& m) { a(m.properties); }
template <class A> void Fields(A& a, SetNickname& m) { a(m.nickname); }
template <class A> void Fields(A& a, LoadScene& m) { a(m.scene); }
template <class A> void Fields(A& a, Instantiate& m) { a(m.prefab); a(m.position); a(m.rotation); a(m.data); }
template <class A> void Fields(A& a, DestroyObject& m) { a(m.viewId); }
template <class A> void Fields(A& a, CallMethod& m) { a(m.viewId); a(m.method); a(m.target); a(m.targetActor); a(m.arguments); }
template <class A> void Fields(A& a, StreamSample& m) { a(m.viewId); a(m.bytes); }
template <class A> void Fields(A& a, Welcome& m) { a(m.userId); }
template <class A> void Fields(A& a, Refused& m) { a(m.code); a(m.message); }
template <class A> void Fields(A&, JoinedLobby&) {}
template <class A> void Fields(A& a, RoomList& m) { a(m.rooms); }
template <class A> void Fields(A& a, JoinFailed& m) { a(m.code); a(m.message); }
template <class A> void Fields(A& a, JoinedRoom& m) {
    a(m.name); a(m.actorNumber); a(m.masterClient); a(m.options); a(m.players); a(m.objects); a(m.scene);
}
template <class A> void Fields(A&, LeftRoom&) {}
template <class A> void Fields(A& a, PlayerEntered& m) { a(m.player); }
template <class A> void Fields(A& a, PlayerLeft& m) { a(m.actorNumber); a(m.inactive); }
template <class A> void Fields(A& a, MasterChanged& m) { a(m.actorNumber); }
template <class A> void Fields(A& a, PlayerPropertiesChanged& m) { a(m.actorNumber); a(m.properties); }
template <class A> void Fields(A& a, RoomPropertiesChanged& m) { a(m.properties); }
template <class A> void Fields(A& a, SceneLoad& m) { a(m.scene); }
template <class A> void Fields(A& a, ObjectCreated& m) { a(m.object); }
template <class A> void Fields(A& a, ObjectDestroyed& m) { a(m.viewId); }
template <class A> void Fields(A& a, OwnerChanged& m) { a(m.viewId); a(m.owner); }
template <class A> void Fields(A& a, MethodCalled& m) { a(m.viewId); a(m.method); a(m.sender); a(m.arguments); }
template <class A> void Fields(A& a, StreamReceived& m) { a(m.viewId); a(m.sender); a(m.bytes); }
template <class A> void Fields(A& a, OperationFailed& m) { a(m.code); a(m.message); }
template <class A> void Fields(A& a, RoomElsewhere& m) { a(m.name); a(m.host); a(m.port); }
template <class A> void Fields(A& a, TransferOwnership& m) { a(m.viewId); a(m.owner); }

template <std::size_t I>
std::optional<Message> DecodeAlternative(std::size_t index, Reader& r) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (index != I) return DecodeAlternative<I + 1>(index, r);
        std::variant_alternative_t<I, Message> m{};
        Fields(r, m);
        if (!r.ok || !r.AtEnd()) return std::nullopt;
        return Message(std::in_place_index<I>, std::move(m));
    } else {
        return std::nullopt;
    }
}

}  // namespace

// A DestroyObject for view 1001 becomes 12, 0xE9, 0x03, 0, 0: its index, then the ID with the low
// byte first. No bounds are checked here, so a message beyond them still encodes, but Decode
// refuses it.
std::string Encode(const Message& message) {
    Writer w;
    w.out += char(message.index());
    std::visit([&w](const auto& m) { Fields(w, const_cast<std::decay_t<decltype(m)>&>(m)); }, message);
    // out is a member of w, so without the move the string would be copied on return.
    return std::move(w.out);
}

std::optional<Message> Decode(std::string_view packet) {
    // The empty test must come first, as the code below takes the front byte and skips it. The
    // cast to an unsigned byte keeps a type byte of 128 or more from turning negative where char
    // is signed.
    if (packet.empty() || packet.size() > kMaxPacketBytes) return std::nullopt;
    Reader r(packet.substr(1));
    return DecodeAlternative<0>(std::uint8_t(packet.front()), r);
}

bool ValidNickname(std::string_view nickname) {
    if (nickname.size() < 3 || nickname.size() > 25) return false;
    // std::isalnum is undefined for negative values, hence the unsigned char. Length is counted in
    // bytes: "ab" is too short, "a_1" passes.
    for (unsigned char c : nickname)
        if (!(std::isalnum(c) || c == '_')) return false;
    return true;
}

}  // namespace services::rooms
