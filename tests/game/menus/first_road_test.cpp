// The new player's first road through the real scenes, played by the game's
// own entry point: no car and the starting cash in the main menu, the car yard,
// the garage, one judged event and back to the main menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "game/profile/save_records.h"
#include "tests/support/temp_folder.h"

namespace {

// The exit code starts at -1, so a run that never got a result cannot pass for success, which is
// 0.
struct RoadRun {
    int exitCode = -1;
    std::string out, err;
};

RoadRun PlayFirstRoad(const std::filesystem::path& data) {
    // The argument list holds string views, which own nothing. The path and the script name need
    // named strings that live until Main returns.
    const std::string dataText = data.string();
    const std::string script = std::string(GAME_CONTENT_DIR) + "/scripts/first_road.json";
    std::vector<std::string_view> args = {"--headless", "--data", dataText, "--seed", "1",
                                          "--script", script};
    std::ostringstream out, err;
    RoadRun run;
    run.exitCode = app::Main(args, out, err);
    // The two runs use different temporary folders. Replacing the folder's path with a fixed word
    // lets their output be compared character by character.
    run.out = std::regex_replace(out.str(), std::regex(dataText), "DATA");
    run.err = err.str();
    return run;
}

// Returns the text from the match up to the line break, or to the end if there is none. A missing
// line gives an empty string, so the comparison fails with a readable message.
std::string Line(const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

TEST(FirstRoad, BuysACarDrivesAnEventAndEndsInTheMenuTheSameWayTwice) {
    // Two folders keep the second run from starting with the first run's save, which already holds
    // a car.
    testing_support::TempFolder firstData, secondData;
    const RoadRun first = PlayFirstRoad(firstData.path());
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_NE(first.out.find("Scene loaded: 05 - Wrecking Yard"), std::string::npos);
    EXPECT_NE(first.out.find("Scene loaded: 06 - Car Warehouse"), std::string::npos);
    EXPECT_EQ(Line(first.out, "[Info] Car bought:"), "[Info] Car bought: Sprig for $5,000, cash left $5000");
    const std::string placing = Line(first.out, "[Info] Burnout placing:");
    ASSERT_FALSE(placing.empty()) << first.out;
    EXPECT_NE(placing.find("1st"), std::string::npos) << placing;
    EXPECT_NE(Line(first.out, "profile at the end:").find("driving the Sprig"), std::string::npos) << first.out;

    const RoadRun second = PlayFirstRoad(secondData.path());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, first.out) << "the same seed plays the same road";

    // The save holds the bought car, selected, the prize and the completion record.
    std::ifstream in(firstData.path() / "_icon.ico", std::ios::binary);
    // Stream buffer iterators keep bytes that look like white space. The extra parentheses stop
    // the line from being read as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PlayerProgress saved = DeserializePlayerProgress(bytes);
    ASSERT_EQ(saved.OwnedCars.size(), 1u);
    EXPECT_EQ(saved.OwnedCars[0].CarName.str(), "Sprig");
    EXPECT_EQ(saved.SelectedCarID, saved.OwnedCars[0].CarID.str());
    EXPECT_EQ(saved.cash, 9000) << "10,000 starting cash, less 5,000 for the car, plus the 4,000 prize";
    EXPECT_GT(saved.rep, 1);
    // The record's name is the scene and the class joined by two bars; this event was run under
    // the class None.
    bool completed = false;
    for (const OwnedPart& item : saved.OwnedItems)
        if (item.Parent == "EventCompleted" && item.ObjectName == "23 Event - Dockside Pad||None") completed = true;
    EXPECT_TRUE(completed) << "the first target was reached, so the event and class are recorded";
}

}  // namespace
