// The game's main job: a fresh data folder, the starter profile, the event
// scene and the bundled burnout script, played by the game's own entry point.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "tests/support/temp_folder.h"

namespace {

struct EventRun {
    int exitCode = -1;
    std::string out, err;
};

EventRun PlayEvent(int seed, const std::filesystem::path& folder = {}) {
    testing_support::TempFolder fresh;
    const std::filesystem::path& data = folder.empty() ? fresh.path() : folder;
    const std::string seedText = std::to_string(seed), dataText = data.string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/burnout_event.json";
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--seed", seedText,
                                          "--scene", "21 Event - Burnout Pad", "--script", script};
    std::ostringstream out, err;
    EventRun run;
    run.exitCode = app::Main(args, out, err);
    // The data folder differs between runs; everything else must not.
    run.out = std::regex_replace(out.str(), std::regex(dataText), "DATA");
    run.err = err.str();
    return run;
}

std::string Line(const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

TEST(MainJob, PlaysAJudgedEventTheSameWayTwiceAndPlacesARealBurnout) {
    const EventRun first = PlayEvent(1);
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    const std::string score = Line(first.out, "[Info] Burnout score:");
    const std::string placing = Line(first.out, "[Info] Burnout placing:");
    ASSERT_FALSE(score.empty()) << first.out;
    ASSERT_FALSE(placing.empty()) << first.out;
    EXPECT_NE(first.out.find("new profile: owns a Brawler"), std::string::npos);
    EXPECT_NE(placing.find("profile saved to DATA/_icon.ico"), std::string::npos) << placing;
    // A brake stand through the countdown earns the launch part; donuts for the
    // rest of the minute make the smoke and donut parts, and the rear tyres,
    // wearing at under a point a second, last the burnout.
    EXPECT_NE(score.find("tyres 0,"), std::string::npos) << "no tyre bursts: " << score;
    EXPECT_NE(score.find("launch 2000,"), std::string::npos) << score;
    const auto part = [&](const std::string& name) {
        const std::size_t at = score.find(name + " ");
        return at == std::string::npos ? -1 : std::stoi(score.substr(at + name.size() + 1));
    };
    EXPECT_GT(part("smoke"), 3000) << "a moving burnout smokes: " << score;
    EXPECT_GT(part("donuts"), 0) << score;
    EXPECT_NE(placing.find("(targets 11373, 10000, 3011)"), std::string::npos) << placing;
    EXPECT_NE(placing.find("Burnout placing: 1st"), std::string::npos) << placing;

    const EventRun second = PlayEvent(1);
    EXPECT_EQ(second.out, first.out) << "the same seed plays the same event";
}

TEST(MainJob, ANewProfileNeverReplacesASave) {
    testing_support::TempFolder data;
    const EventRun first = PlayEvent(1, data.path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto paidSave = std::filesystem::file_size(data / "_icon.ico");
    const std::string dataText = data.path().string();
    std::vector<std::string_view> args = {"--headless", "--new-profile", "--data", dataText, "--max-seconds", "0.1"};
    std::ostringstream out, err;
    ASSERT_EQ(app::Main(args, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("already holds a profile; it is kept"), std::string::npos) << out.str();
    EXPECT_EQ(std::filesystem::file_size(data / "_icon.ico"), paidSave);
}

}  // namespace
