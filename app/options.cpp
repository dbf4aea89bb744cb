/*
 * Turns the command line into Options through one table, which also produces the usage text, so an
 * option is added in a single place. ParseOptions finds each argument's entry, works out its value
 * and calls the entry's apply function, which checks the value and stores it. Apply returns an
 * empty string on success or the message to show, and the first message ends the parse.
 */
#include "app/options.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <set>

namespace app {
namespace {

// Reads into a wider type first, so 2147483648 parses and is then refused by the range check. On
// failure out keeps its old value, which lets --seed pass the option's field directly.
bool ParseInt(std::string_view text, int& out) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// May write out even when it returns false, as with "-3", so callers pass a local and copy it on
// success. The isfinite test is needed because from_chars accepts "inf" and "nan".
bool ParsePositive(std::string_view text, double& out) {
    // from_chars for double is in libstdc++ 11+; it takes no leading '+' or spaces.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out) && out > 0;
}

// An empty value name marks a flag that takes no value. The entries' order is the order of the
// usage text, and a newline in the help starts a new line there.
const OptionDef kOptions[] = {
    {"--headless", "", "run without a window or sound, at a fixed frame time\n"
                       "(also when no display is available)",
     [](Options& o, std::string_view) {
         o.headless = true;
         return std::string();
     }},
    {"--data", "DIR",
     "keep the save, preferences and device id in DIR\n"
     "(default: $XDG_DATA_HOME/burnout, else ~/.local/share/burnout)",
     [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--data needs a folder");
         o.dataFolder = std::filesystem::path(v);
         return std::string();
     }},
    {"--seed", "N", "seed of every random draw (default 1)",
     [](Options& o, std::string_view v) {
         return ParseInt(v, o.seed) ? std::string() : std::string("--seed needs a whole number (32-bit)");
     }},
    {"--script", "FILE", "play the steps of a JSON script, then exit",
     [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--script needs a file");
         o.script = std::filesystem::path(v);
         return std::string();
     }},
    {"--max-seconds", "S",
     "stop after S seconds of frames (unscaled); with a script, stopping\n"
     "before its end is a failure",
     [](Options& o, std::string_view v) {
         double s = 0;
         if (!ParsePositive(v, s)) return std::string("--max-seconds needs a number of seconds above 0");
         o.maxSeconds = s;
         return std::string();
     }},
    {"--scene", "NAME", "start in the scene NAME in place of the start-up scene",
     [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--scene needs a scene name");
         o.scene = std::string(v);
         return std::string();
     }},
    {"--new-profile", "", "give a data folder without a save a starter profile that owns\n"
     "one car, selected; a folder that holds a save keeps it",
     [](Options& o, std::string_view) {
         o.newProfile = true;
         return std::string();
     }},
    {"--window", "WxH", "size of the window in pixels (default 1280x720)",
     [](Options& o, std::string_view v) {
         // Splits at the first x; in "1280x720x2" the second part is "720x2", which ParseInt
         // refuses. Both sizes are stored only after both have passed.
         const std::size_t x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 1 ||
             h < 1 || w > 16384 || h > 16384)
             return std::string("--window needs a size such as 1280x720");
         o.windowWidth = w;
         o.windowHeight = h;
         return std::string();
     }},
    {"--fullscreen", "", "fill the screen with the window",
     [](Options& o, std::string_view) {
         o.fullscreen = true;
         return std::string();
     }},
    {"--mute", "", "play without sound",
     [](Options& o, std::string_view) {
         o.mute = true;
         return std::string();
     }},
    {"--real-time", "", "play the frames at the pace of the clock, also headless and scripted,\n"
                        "each still at the fixed frame time (for runs that meet servers)",
     [](Options& o, std::string_view) {
         o.realTime = true;
         return std::string();
     }},
    {"--record-sound", "FILE",
     "write the sound mixed each frame to FILE (16-bit WAVE), and each part\n"
     "of the mix (\"engine\", every other clip by name) to FILE's name plus\n"
     ".PART.wav; on the frames' clock, also headless or with --mute",
     [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--record-sound needs a file");
         o.recordSound = std::filesystem::path(v);
         return std::string();
     }},
    {"--capture-at", "S,S,...",
     "save a PNG of the window after each of these seconds of frames\n"
     "(rising), named at-S.png in --capture-dir",
     [](Options& o, std::string_view v) {
         o.captureTimes.clear();
         // The bound includes v.size() so that an empty last piece is still looked at: "1," gives
         // "1" and then "", which is refused, as is an empty value. After the last piece start is
         // v.size() + 1, which ends the loop.
         for (std::size_t start = 0; start <= v.size();) {
             std::size_t comma = std::min(v.find(',', start), v.size());
             double s = 0;
             if (!ParsePositive(v.substr(start, comma - start), s) ||
                 (!o.captureTimes.empty() && s <= o.captureTimes.back()))
                 return std::string("--capture-at needs rising seconds above 0, such as 1,6.5,20");
             o.captureTimes.push_back(s);
             start = comma + 1;
         }
         return std::string();
     }},
    {"--capture-dir", "DIR", "folder of the --capture-at pictures (default: the current one)",
     [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--capture-dir needs a folder");
         o.captureFolder = std::filesystem::path(v);
         return std::string();
     }},
    {"--help", "", "show this text",
     [](Options& o, std::string_view) {
         o.help = true;
         return std::string();
     }},
};

const OptionDef* Find(std::string_view name) {
    for (const OptionDef& def : kOptions)
        if (def.name == name) return &def;
    return nullptr;
}

}  // namespace

std::span<const OptionDef> OptionTable() { return kOptions; }

std::string UsageText() {
    // Help starts at column 20. A longer left part gets two spaces and pushes its first line
    // right: "  --record-sound FILE" has 21 characters, so its help starts at 23 while its further
    // lines stay at 20.
    constexpr std::size_t kColumn = 20;
    std::string text = "usage: game [options]\n\n";
    for (const OptionDef& def : kOptions) {
        std::string left = "  " + std::string(def.name);
        if (!def.valueName.empty()) left += " " + std::string(def.valueName);
        left.resize(std::max(kColumn, left.size() + 2), ' ');
        std::string_view help = def.help;
        // Takes one help line a turn; on the last one nl is npos and substr returns all that is
        // left.
        for (bool first = true;; first = false) {
            std::size_t nl = help.find('\n');
            text += (first ? left : std::string(kColumn, ' ')) + std::string(help.substr(0, nl)) + "\n";
            if (nl == std::string_view::npos) break;
            help.remove_prefix(nl + 1);
        }
    }
    text += "\n"
            "Exit codes: 0 done, 1 a script step failed or the run could not start,\n"
            "2 bad arguments or a malformed script.\n";
    return text;
}

ParsedOptions ParseOptions(std::span<const std::string_view> args) {
    ParsedOptions result;
    // Returns what was parsed so far along with the message, so callers must look at error before
    // using the options.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    // Holds only options that take a value, since two values would conflict. Repeating a flag just
    // sets the same field again.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first equals sign, so "--data=a=b" gives the value "a=b". This form can
        // also pass a value that starts with two dashes.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const OptionDef* def = Find(name);
        if (!def) return fail("unknown argument \"" + std::string(arg) + "\"");
        if (def->valueName.empty()) {
            // Tests whether a value is present, not whether it has text, so "--mute=" is refused
            // too.
            if (value) return fail(std::string(name) + " takes no value");
            value = std::string_view();
        } else {
            if (!seen.insert(def->name).second) return fail(std::string(def->name) + " given twice");
            // A following option is never taken as the value of a missing one.
            if (!value && i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
            // In "--seed --mute" the seed gets an empty value, and its own check answers that it
            // needs a whole number.
            if (!value) value = std::string_view();  // the option's own check names what it needs
        }
        if (std::string error = def->apply(result.options, *value); !error.empty()) return fail(std::move(error));
    }
    return result;
}

}  // namespace app
