// libFuzzer target for the stream reader. Input: one byte choosing the root
// class (even: the profile, odd: a node), then the stream. Any input must read
// or fail with SerialError, and whatever reads must write and read back to the
// same bytes. A profile stream also goes through the game's own conversion to
// its save records, which must stay within its bound of records per input
// byte, write back to what it reads, and write what the graph writer writes
// for the same records; run it with -rss_limit_mb so that memory out of
// proportion to the input is a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/serial/serializer.h"
#include "game/profile/save_records.h"
#include "tests/game/profile/progress_graph.h"
#include "tests/engine/serial/sample_records.h"

namespace {

void CheckProfileConversion(std::span<const std::uint8_t> bytes) {
    PlayerProgress progress;
    try {
        progress = DeserializePlayerProgress(bytes);
    } catch (const engine::serial::SerialError&) {
        return;
    }
    if (CountRecords(progress) > RecordBudget(bytes.size())) {
        std::fprintf(stderr, "the conversion built %zu records from %zu bytes\n", CountRecords(progress), bytes.size());
        std::abort();
    }
    std::vector<std::uint8_t> once = SerializePlayerProgress(progress);
    std::vector<std::uint8_t> twice = SerializePlayerProgress(DeserializePlayerProgress(once));
    if (once != twice) {
        std::fprintf(stderr, "a profile read from the input does not write back to the same bytes\n");
        std::abort();
    }
    if (once != engine::serial::Serialize(SaveRecordSet(), progress_graph::Of(progress))) {
        std::fprintf(stderr, "the profile's writer and the graph writer write different bytes for one profile\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine::serial;
    static const RecordSet records = sample::RecordsWithNodes();
    if (size == 0) return 0;
    const char* rootClass = data[0] & 1 ? "Node" : "PlayerProgress";
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    if (!(data[0] & 1)) CheckProfileConversion(stream);
    ObjectPtr root;
    try {
        root = Deserialize(records, stream, rootClass);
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
