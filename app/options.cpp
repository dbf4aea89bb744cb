#include "app/options.h"

#include <charconv>
#include <cmath>
#include <climits>

namespace app {
namespace {

bool ParseInt(std::string_view text, int& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParsePositive(std::string_view text, double& out) {
    // from_chars for double is in libstdc++ 11+; it takes no leading '+' or spaces.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out) && out > 0;
}

}  // namespace

std::string UsageText() {
    return "usage: game --headless [options]\n"
           "\n"
           "  --headless        run without a window or sound, at a fixed frame time\n"
           "  --data DIR        keep the save, preferences and device id in DIR\n"
           "                    (default: $XDG_DATA_HOME/burnout, else ~/.local/share/burnout)\n"
           "  --seed N          seed of every random draw (default 1)\n"
           "  --script FILE     play the steps of a JSON script, then exit\n"
           "  --max-seconds S   stop after S seconds of game time; with a script, stopping\n"
           "                    before its end is a failure\n"
           "  --help            show this text\n"
           "\n"
           "Exit codes: 0 done, 1 a script step failed or the run could not start,\n"
           "2 bad arguments or a malformed script.\n";
}

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
    ParsedOptions result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    bool seenData = false, seenSeed = false, seenScript = false, seenMax = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            // A following option is never taken as the value of a missing one.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
            return std::nullopt;
        };
        auto once = [&](bool& seen) {
            if (seen) return false;
            seen = true;
            return true;
        };
        if (name == "--headless" || name == "--help") {
            if (inlineValue) return fail(std::string(name) + " takes no value");
            (name == "--headless" ? o.headless : o.help) = true;
        } else if (name == "--data") {
            if (!once(seenData)) return fail("--data given twice");
            auto v = value();
            if (!v || v->empty()) return fail("--data needs a folder");
            o.dataFolder = std::filesystem::path(*v);
        } else if (name == "--seed") {
            if (!once(seenSeed)) return fail("--seed given twice");
            auto v = value();
            if (!v || !ParseInt(*v, o.seed)) return fail("--seed needs a whole number (32-bit)");
        } else if (name == "--script") {
            if (!once(seenScript)) return fail("--script given twice");
            auto v = value();
            if (!v || v->empty()) return fail("--script needs a file");
            o.script = std::filesystem::path(*v);
        } else if (name == "--max-seconds") {
            if (!once(seenMax)) return fail("--max-seconds given twice");
            auto v = value();
            double s = 0;
            if (!v || !ParsePositive(*v, s)) return fail("--max-seconds needs a number of seconds above 0");
            o.maxSeconds = s;
        } else {
            return fail("unknown argument \"" + std::string(arg) + "\"");
        }
    }
    return result;
}

}  // namespace app
