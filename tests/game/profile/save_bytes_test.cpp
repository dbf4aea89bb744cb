// The save file's bytes are pinned: files of earlier versions of the game
// must load, and files written now must load in them. The files under
// saves/ were written by the version before the profile wrote its records
// straight to the stream; the graph writer is the other reference.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/serial/serial_error.h"
#include "engine/serial/serializer.h"
#include "game/profile/save_records.h"
#include "tests/game/profile/progress_graph.h"
#include "tests/game/profile/save_shapes.h"

namespace {

std::vector<std::uint8_t> SavedFile(const std::string& name) {
    const auto path = std::filesystem::path(GAME_SOURCE_DIR) / "tests/game/profile/saves" / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Slug(std::string label) {
    for (char& c : label)
        if (c == ' ') c = '_';
    return label;
}

struct Shape {
    std::string name;
    PlayerProgress progress;
};

std::vector<Shape> PinnedShapes() {
    std::vector<Shape> shapes = {{"small_garage", save_shapes::SmallGarage()}, {"first_run", save_shapes::FirstRun()}};
    for (const auto& c : save_shapes::kSettingsCases)
        shapes.push_back({"settings_" + Slug(c.label), save_shapes::WithSettings(c)});
    return shapes;
}

// FNV-1a, to pin a file too large to keep beside the tests.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

}  // namespace

TEST(SaveBytes, TheProfileWritesTheFilesEarlierVersionsWroteAndReadsThemBack) {
    for (const Shape& s : PinnedShapes()) {
        const std::vector<std::uint8_t> file = SavedFile(s.name + ".sav");
        EXPECT_EQ(SerializePlayerProgress(s.progress), file) << s.name;

        PlayerProgress back = DeserializePlayerProgress(file);
        EXPECT_EQ(back, s.progress) << s.name;
        EXPECT_EQ(SerializePlayerProgress(back), file) << s.name << ": read and written again";
    }
}

TEST(SaveBytes, AFullGarageWritesTheBytesItDidBefore) {
    const std::vector<std::uint8_t> bytes = SerializePlayerProgress(save_shapes::FullGarage());
    EXPECT_EQ(bytes.size(), 207522u);
    EXPECT_EQ(Fingerprint(bytes), 0x8e034a17fe458cc8ull);
}

TEST(SaveBytes, TheProfileWritesWhatTheGraphWriterWritesForTheSameRecords) {
    std::vector<Shape> shapes = PinnedShapes();
    shapes.push_back({"full garage", save_shapes::FullGarage(6, 40)});
    {
        // An entry shared across arrays and listed twice in a row; one array held by every car.
        PlayerProgress p = save_shapes::SmallGarage();
        auto shared = p.OwnedCars.EntryAt(0);
        p.OwnedItems = save_shapes::Entries<OwnedPart>({nullptr, nullptr});
        p.OwnedCars = save_shapes::Entries<OwnedCar>({shared, shared, nullptr, shared});
        shapes.push_back({"shared twice in a row", p});
    }
    {
        PlayerProgress p;
        p.OwnedCars = RecordArray<OwnedCar>::Null();
        p.OwnedItems = RecordArray<OwnedPart>::Null();
        p.settings = std::vector<PlayerSetting>(300, PlayerSetting{"same", 1, "same", true});
        shapes.push_back({"null arrays, a long list of equal settings", p});
    }
    for (const Shape& s : shapes)
        EXPECT_EQ(SerializePlayerProgress(s.progress), engine::serial::Serialize(SaveRecordSet(), progress_graph::Of(s.progress)))
            << s.name;
}

TEST(SaveBytes, DamagedFilesAreRefusedOrReadNeverCrash) {
    const std::vector<std::uint8_t> file = SavedFile("small_garage.sav");
    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_THROW(DeserializePlayerProgress(std::span(file.data(), n)), engine::serial::SerialError) << n << " bytes";

    std::mt19937 random(77);
    int refused = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        std::vector<std::uint8_t> damaged = file;
        for (int f = 0; f <= trial % 3; ++f) damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        try {
            // What reads is a save like any other: it writes and reads back the same.
            const std::vector<std::uint8_t> once = SerializePlayerProgress(DeserializePlayerProgress(damaged));
            ASSERT_EQ(SerializePlayerProgress(DeserializePlayerProgress(once)), once) << "trial " << trial;
        } catch (const engine::serial::SerialError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000);
}
