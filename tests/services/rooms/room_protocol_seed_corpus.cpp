// Writes the packet fuzzer's seed corpus: one well-formed packet of every
// message the room service speaks, so that each decoder is reached at once.

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "services/rooms/room_protocol.h"

namespace {

using namespace services::rooms;

// A sample of message I: its fields filled where a default would say little.
template <std::size_t I>
Message Sample() {
    // Value-initialised, so a message without a branch below is written with its defaults. The
    // branches use if constexpr because each assignment compiles only for its own type.
    std::variant_alternative_t<I, Message> m{};
    using T = decltype(m);
    if constexpr (std::is_same_v<T, Hello>) m = {"1.0", "token", "Driver_1"};
    if constexpr (std::is_same_v<T, CreateRoom>) {
        m.name = "ABCD";
        m.options.maxPlayers = 16;
        m.options.properties = {{"track", std::string("burnoutcity")}};
        m.options.lobbyProperties = {"track"};
    }
    if constexpr (std::is_same_v<T, SetPlayerProperties>) m = {2, {{"PlayerHP", 310.5f}, {"PlayFabID", std::string("P")}}};
    if constexpr (std::is_same_v<T, Instantiate>) m = {"Cars/Brawler", {1, 2, 3}, {0, 0, 0, 1}, {std::int32_t(7)}};
    if constexpr (std::is_same_v<T, CallMethod>)
        m = {1, "RPCConnectTrailer", Target::All, 0, {std::int32_t(2), std::int32_t(2001)}};
    if constexpr (std::is_same_v<T, StreamSample>) m = {2001, std::string(21, '\1')};
    if constexpr (std::is_same_v<T, JoinedRoom>)
        m = {"ABCD", 2, 1, {}, {{1, "u1", "Driver_1", false, {}}}, {{1001, 1, 1, "Cars/Brawler", {}, {}, {}}}, "scene"};
    if constexpr (std::is_same_v<T, OwnerChanged>) m = {1, 2};
    if constexpr (std::is_same_v<T, MethodCalled>) m = {1, "OnRequestStatus", 3, {}};
    if constexpr (std::is_same_v<T, TransferOwnership>) m = {1, 2};
    return Message(std::in_place_index<I>, std::move(m));
}

template <std::size_t... I>
bool WriteAll(const std::string& folder, std::index_sequence<I...>) {
    // The fold over the comma runs the lambda for each index in order. One failure makes the
    // result false for good, but the remaining seeds are still tried.
    bool ok = true;
    ([&] {
        const std::string bytes = Encode(Sample<I>());
        // Files are named message-0, message-1 and so on. Binary mode keeps bytes that look like
        // line ends unchanged. The folder must exist, since ofstream creates none.
        std::ofstream out(folder + "/message-" + std::to_string(I), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A file that couldn't be opened shows up here too, as its stream is already in a failed
        // state.
        ok = ok && bool(out);
    }(), ...);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        // 2 is wrong usage and 1 is a failed write, so a build script can tell them apart.
        return 2;
    }
    // The count comes from the variant, so a message type added to it gets a seed without a change
    // here.
    if (!WriteAll(argv[1], std::make_index_sequence<std::variant_size_v<Message>>{})) {
        std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
