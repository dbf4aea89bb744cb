#pragma once
// The game's command line.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct Options {
    bool headless = false;
    std::optional<std::filesystem::path> dataFolder;  // --data DIR
    int seed = 1;                                     // --seed N
    std::optional<std::filesystem::path> script;      // --script FILE
    std::optional<double> maxSeconds;                 // --max-seconds S
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // what was wrong with the arguments; empty when they were fine
};

// `args` excludes the program name. Every option may also be written
// "--name=value".
ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string UsageText();

// Exit codes of the game.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;   // a script expectation failed, the time ran out, or the run could not start
constexpr int kExitUsage = 2;    // bad arguments or a malformed script

}  // namespace app
