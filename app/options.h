#pragma once
// The game's command line. Every option is one row of OptionTable(): the
// parser, the "given twice" check and the usage text all read that table, so
// a new option is a field in Options plus one row in options.cpp.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<std::filesystem::path> dataFolder;  // --data DIR
    int seed = 1;                                     // --seed N
    std::optional<std::filesystem::path> script;      // --script FILE
    std::optional<double> maxSeconds;                 // --max-seconds S
    std::optional<std::string> scene;                 // --scene NAME
    bool newProfile = false;                          // --new-profile
    int windowWidth = 1280;                           // --window WxH
    int windowHeight = 720;
    bool fullscreen = false;                          // --fullscreen
    bool mute = false;                                // --mute
    bool realTime = false;                            // --real-time
    std::optional<std::filesystem::path> recordSound; // --record-sound FILE
    std::vector<double> captureTimes;                 // --capture-at S,S,... (seconds of frames, rising)
    std::filesystem::path captureFolder = ".";        // --capture-dir DIR
    bool help = false;
};

struct OptionDef {
    std::string_view name;       // "--seed"
    std::string_view valueName;  // "N"; empty for a flag, which takes no value
    std::string_view help;       // lines after the first are indented under it
    // Stores the value (empty for a flag); returns what is wrong with it, or
    // an empty text when it was taken.
    std::string (*apply)(Options& options, std::string_view value);
};

std::span<const OptionDef> OptionTable();

struct ParsedOptions {
    Options options;
    std::string error;  // what was wrong with the arguments; empty when they were fine
};

// `args` excludes the program name. An option with a value may also be written
// "--name=value"; it may be given once, a flag any number of times.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string UsageText();

// Exit codes of the game.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // a script expectation failed, the time ran out, or the run could not start
constexpr int kExitUsage = 2;    // bad arguments or a malformed script

}  // namespace app
