// libFuzzer target for the stream reader. Input: one byte choosing the root
// class (even: the profile, odd: a node), then the stream. Any input must read
// or fail with SerialError, and whatever reads must write and read back to the
// same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine::serial;
    static const RecordSet records = sample::RecordsWithNodes();
    if (size == 0) return 0;
    const char* rootClass = data[0] & 1 ? "Node" : "PlayerProgress";
    ObjectPtr root;
    try {
        root = Deserialize(records, std::span(data + 1, size - 1), rootClass);
    } catch (const SerialError&) {
        return 0;
    }
    std::vector<std::uint8_t> once = Serialize(records, root);
    std::vector<std::uint8_t> twice = Serialize(records, Deserialize(records, once, rootClass));
    if (once != twice) {
        std::fprintf(stderr, "a graph read from the input does not write back to the same bytes\n");
        std::abort();
    }
    return 0;
}
