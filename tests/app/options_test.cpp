/*
 * Feeds argument lists through the Parse helper and compares the resulting error text and option
 * fields with expected values. A good command line must leave the error empty, so the tests assert
 * that first and read the options only afterwards. Bad command lines are matched on a part of the
 * message. Two tests walk OptionTable() as well, so an option added to that table is checked for
 * repeated use and for its place in the usage text without a new row here.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

// Takes a vector so that tests can write the arguments as a braced list. The views do not own
// their text, so strings built at run time must outlive the call.
ParsedOptions Parse(std::vector<std::string_view> args) { return ParseOptions(args); }

TEST(Options, GoodCommandLines) {
    struct Case {
        std::vector<std::string_view> args;
        bool headless;
        // Empty means that --data was not given. No command line can ask for an empty folder,
        // because "--data=" is refused.
        const char* data;
        // 1 is the default when --seed is absent. The rows reach both ends of a 32-bit int;
        // 2147483648, one past the upper end, is an error in the table of bad lines.
        int seed;
        const char* script;
        double maxSeconds;  // 0: not given
        bool help;
    } cases[] = {
        {{}, false, "", 1, "", 0, false},
        {{"--headless"}, true, "", 1, "", 0, false},
        {{"--headless", "--data", "/tmp/d", "--seed", "42"}, true, "/tmp/d", 42, "", 0, false},
        {{"--seed=-7", "--data=/x"}, false, "/x", -7, "", 0, false},
        {{"--script", "s.json", "--max-seconds", "2.5"}, false, "", 1, "s.json", 2.5, false},
        {{"--max-seconds=600"}, false, "", 1, "", 600, false},
        {{"--seed", "2147483647"}, false, "", 2147483647, "", 0, false},
        {{"--seed", "-2147483648"}, false, "", -2147483648, "", 0, false},
        {{"--help"}, false, "", 1, "", 0, true},
    };
    for (const Case& c : cases) {
        // The joined arguments tell which row failed, since the loop itself reports only the line
        // of the check.
        std::string label;
        for (auto a : c.args) label += std::string(a) + " ";
        ParsedOptions p = Parse(c.args);
        // Leaves the test at the first row that does not parse, as comparing its options would
        // only bury the real error.
        ASSERT_EQ(p.error, "") << label;
        EXPECT_EQ(p.options.headless, c.headless) << label;
        EXPECT_EQ(p.options.dataFolder.value_or("").string(), c.data) << label;
        EXPECT_EQ(p.options.seed, c.seed) << label;
        EXPECT_EQ(p.options.script.value_or("").string(), c.script) << label;
        // Mapping an absent limit to 0 hides nothing, because "--max-seconds 0" is refused. Exact
        // comparison works since 2.5 and 600 have exact binary forms.
        EXPECT_EQ(p.options.maxSeconds.value_or(0), c.maxSeconds) << label;
        EXPECT_EQ(p.options.help, c.help) << label;
    }
}

TEST(Options, WindowAndSoundChoices) {
    struct Case {
        std::vector<std::string_view> args;
        // 1280 by 720 is the size expected whenever --window is absent, also in a headless run.
        int width, height;
        bool fullscreen, mute, realTime;
    } cases[] = {
        {{}, 1280, 720, false, false, false},
        {{"--window", "800x600"}, 800, 600, false, false, false},
        {{"--window=1920x1080", "--fullscreen", "--mute"}, 1920, 1080, true, true, false},
        {{"--headless", "--real-time"}, 1280, 720, false, false, true},
    };
    for (const Case& c : cases) {
        ParsedOptions p = Parse(c.args);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.windowWidth, c.width);
        EXPECT_EQ(p.options.windowHeight, c.height);
        EXPECT_EQ(p.options.fullscreen, c.fullscreen);
        EXPECT_EQ(p.options.mute, c.mute);
        EXPECT_EQ(p.options.realTime, c.realTime);
    }
}

TEST(Options, StartSceneAndStarterProfile) {
    // A scene name with spaces is one argument here, because the list is already split the way a
    // shell would split a quoted name.
    struct Case { std::vector<std::string_view> args; const char* scene; bool newProfile; } cases[] = {
        {{}, "", false},
        {{"--new-profile"}, "", true},
        {{"--scene", "21 Event - Burnout Pad", "--new-profile"}, "21 Event - Burnout Pad", true},
        {{"--scene=22 Event - Test Level"}, "22 Event - Test Level", false},
    };
    for (const Case& c : cases) {
        ParsedOptions p = Parse(c.args);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.scene.value_or(""), c.scene);
        EXPECT_EQ(p.options.newProfile, c.newProfile);
    }
    // A missing value and an empty one must give the same message, so an empty scene name never
    // reaches the options.
    EXPECT_NE(Parse({"--scene"}).error.find("--scene needs a scene name"), std::string::npos);
    EXPECT_NE(Parse({"--scene="}).error.find("--scene needs a scene name"), std::string::npos);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
    // Near misses matter most: "--data" followed by "--headless" must not swallow the next option
    // as its folder, while a single dash is fine in a value, as "--seed -2147483648" shows above.
    // For --capture-at, falling times and empty pieces ("1,,2" or "1,") are refused.
    struct Case { std::vector<std::string_view> args; const char* error; } cases[] = {
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"headless"}, "unknown argument"},
        {{"--data"}, "--data needs a folder"},
        {{"--data", "--headless"}, "--data needs a folder"},
        {{"--data="}, "--data needs a folder"},
        {{"--seed", "abc"}, "--seed needs a whole number"},
        {{"--seed", "12x"}, "--seed needs a whole number"},
        {{"--seed", "2147483648"}, "--seed needs a whole number"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--seed"}, "--seed needs a whole number"},
        {{"--window", "800"}, "--window needs a size such as 1280x720"},
        {{"--window", "0x600"}, "--window needs a size such as 1280x720"},
        {{"--window", "800x-1"}, "--window needs a size such as 1280x720"},
        {{"--window", "800x600x2"}, "--window needs a size such as 1280x720"},
        {{"--window", "99999x600"}, "--window needs a size such as 1280x720"},
        {{"--window"}, "--window needs a size"},
        {{"--mute=1"}, "--mute takes no value"},
        {{"--max-seconds", "0"}, "--max-seconds needs a number"},
        {{"--max-seconds", "-1"}, "--max-seconds needs a number"},
        {{"--max-seconds", "inf"}, "--max-seconds needs a number"},
        {{"--max-seconds", "nan"}, "--max-seconds needs a number"},
        {{"--max-seconds", "5s"}, "--max-seconds needs a number"},
        {{"--script"}, "--script needs a file"},
        {{"--seed", "1", "--seed", "2"}, "--seed given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--capture-at", "3,2"}, "--capture-at needs rising seconds"},
        {{"--capture-at", "1,,2"}, "--capture-at needs rising seconds"},
        {{"--capture-at", "1,"}, "--capture-at needs rising seconds"},
        {{"--capture-at", "-1"}, "--capture-at needs rising seconds"},
        {{"--capture-at", ""}, "--capture-at needs rising seconds"},
        {{"--capture-dir="}, "--capture-dir needs a folder"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (auto a : c.args) label += std::string(a) + " ";
        ParsedOptions p = Parse(c.args);
        // Looks for a part of the message, so the wording around it may change. A line that
        // wrongly parses fails too, as no expected text is found in an empty error.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << label << "-> " << p.error;
    }
}

TEST(Options, EveryOptionWithAValueIsTakenOnce) {
    for (const OptionDef& def : OptionTable()) {
        // An option without a value name is a plain flag, which may be repeated.
        if (def.valueName.empty()) continue;
        // A value every option takes; a size for the window's.
        const std::string value = def.name == "--window" ? "800x600" : "1";
        // Both strings are named locals because Parse gets views into them. For --seed each one is
        // "--seed=1", and the error must be exactly "--seed given twice".
        std::string first = std::string(def.name) + "=" + value, second = first;
        ParsedOptions p = Parse({first, second});
        EXPECT_EQ(p.error, std::string(def.name) + " given twice") << def.name;
    }
    EXPECT_EQ(Parse({"--headless", "--headless"}).error, "") << "a repeated flag is harmless";
}

TEST(Options, UsageNamesEveryOption) {
    std::string usage = UsageText();
    // Spelled out by hand to pin the value names too, which the loop over the table does not look
    // at.
    for (const char* option : {"--headless", "--data DIR", "--seed N", "--script FILE", "--max-seconds S", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    for (const OptionDef& def : OptionTable()) {
        // Cuts the help at its first line break. With no break, find gives npos and substr keeps
        // the whole text. Later lines are not compared, so their layout is free.
        std::string_view firstLine = def.help.substr(0, def.help.find('\n'));
        EXPECT_NE(usage.find(std::string(def.name)), std::string::npos) << def.name;
        EXPECT_NE(usage.find(std::string(firstLine)), std::string::npos) << def.name;
    }
}

TEST(Options, CaptureTimesAndFolder) {
    std::string_view args[] = {"--capture-at", "1,6.5,20", "--capture-dir", "shots"};
    // Two pointers make the braces choose the vector's iterator-pair constructor, so the 4 has to
    // match the length of args.
    ParsedOptions p = Parse({args, args + 4});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.captureTimes, (std::vector<double>{1, 6.5, 20}));
    EXPECT_EQ(p.options.captureFolder, std::filesystem::path("shots"));
    // Leaving --capture-at out gives an empty list without an error, whereas giving it an empty
    // value is refused.
    EXPECT_TRUE(Parse({}).options.captureTimes.empty());
}

}  // namespace
}  // namespace app
