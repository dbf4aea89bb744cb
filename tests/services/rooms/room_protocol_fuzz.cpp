// libFuzzer target: any bytes as one packet. A packet the decoder takes must
// encode back to exactly the same bytes; nothing may crash or allocate past the bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/rooms/room_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view packet(reinterpret_cast<const char*>(data), size);
    if (auto message = services::rooms::Decode(packet)) {
        if (services::rooms::Encode(*message) != packet) std::abort();
    }
    return 0;
}
