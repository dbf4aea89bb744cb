/*
 * Turns the JSON text of a play script into typed steps, and a step back into a short line for
 * messages. LoadScript reads the file and hands its bytes to ParseScript, which finds the one
 * action in an entry, checks the entry's other fields against ExtraFields and lets ParseAction
 * build the matching StepAction. The small readers throw StepError on a bad value; ParseScript
 * catches it, adds the script name and step number, and drops the steps gathered so far. A new
 * action has to be added to kActions, ParseAction and Describe together, and to ExtraFields if it
 * carries more fields.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/input/input.h"
#include "engine/platform/atomic_file.h"

namespace app {
namespace {

using nlohmann::json;

// Holds only the complaint about one step. ParseScript puts the "script ...: step N" prefix in
// front, so messages thrown below should not name the step themselves.
struct StepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Paths and names go through here, so an empty one is refused while parsing instead of failing
// later in the run. Fields where an empty text has a meaning, such as the "text" of "type", are
// read directly instead.
std::string Text(const json& step, const char* field) {
    const json& v = step.at(field);
    // The type test has to come first: get_ref throws a JSON exception, not a StepError, when the
    // value is not a string.
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        throw StepError(std::string("\"") + field + "\" needs a non-empty text");
    return v.get<std::string>();
}

// Both bounds are allowed values, and the message quotes them, so callers pass limits that make
// sense to a script's writer.
double Number(const json& step, const char* field, double min, double max) {
    const json& v = step.at(field);
    if (!v.is_number()) throw StepError(std::string("\"") + field + "\" needs a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
        std::ostringstream s;
        s << "\"" << field << "\" must be from " << min << " to " << max;
        throw StepError(s.str());
    }
    return d;
}

// An absent field gives 0, which the runner takes as "must hold at the first check". The upper
// limit is one day, 86400 seconds.
double OptionalSeconds(const json& step, const char* field) {
    return step.contains(field) ? Number(step, field, 0, 24 * 3600) : 0.0;
}

engine::Key KeyOf(const json& step, const char* field) {
    std::string name = Text(step, field);
    auto key = engine::KeyFromName(name);
    if (!key) throw StepError("unknown key \"" + name + "\" (keys are named like \"W\", \"Space\", \"LeftShift\")");
    return *key;
}

// Accepts only a name found in `names`, matching case exactly. On a miss the error lists the
// accepted ones, so for a table of A and B it ends with the quoted list "A", "B"; `what` and
// `plural` only word that message.
template <std::size_t N>
std::string ConfiguredName(const json& step, const char* field, const std::array<std::string_view, N>& names,
                           const char* what, const char* plural) {
    std::string name = Text(step, field);
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    std::string known;
    for (std::string_view n : names) known += (known.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    throw StepError("unknown " + std::string(what) + " \"" + name + "\" (" + plural + " are " + known + ")");
}

// Expects `action` to be a key of `step`, which ParseScript ensures by taking it from the entry
// itself. The action's own value is its main argument, such as a path, key name or duration;
// further arguments sit in sibling fields.
StepAction ParseAction(const json& step, const std::string& action) {
    // Values are read as double but stored as float. Limiting them to this range first matters
    // because converting a double beyond float's range is undefined.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    if (action == "press") return PressStep{Text(step, "press")};
    // The initializers follow UiStep's member order: kind, path, value, on, text. Members that a
    // kind does not use get their neutral value, so reordering the struct would silently break
    // these lines.
    if (action == "holdUi") return UiStep{UiStep::Kind::Hold, Text(step, "holdUi"), 0, false, {}};
    if (action == "releaseUi") return UiStep{UiStep::Kind::Release, Text(step, "releaseUi"), 0, false, {}};
    if (action == "slide") {
        if (!step.contains("value")) throw StepError("\"slide\" needs a \"value\"");
        return UiStep{UiStep::Kind::Slide, Text(step, "slide"),
                      static_cast<float>(Number(step, "value", -kFloatMax, kFloatMax)), false, {}};
    }
    if (action == "toggle") {
        // The contains() test must stay in front: `step` is const, and operator[] on a const JSON
        // object requires the key to exist.
        if (!step.contains("on") || !step["on"].is_boolean()) throw StepError("\"toggle\" needs \"on\": true or false");
        return UiStep{UiStep::Kind::Toggle, Text(step, "toggle"), 0, step["on"].get<bool>(), {}};
    }
    if (action == "pick") {
        if (!step.contains("option")) throw StepError("\"pick\" needs an \"option\"");
        return UiStep{UiStep::Kind::Pick, Text(step, "pick"), 0, false, Text(step, "option")};
    }
    if (action == "type") {
        // An empty text is allowed: it clears the field.
        if (!step.contains("text") || !step["text"].is_string()) throw StepError("\"type\" needs a \"text\"");
        return UiStep{UiStep::Kind::Type, Text(step, "type"), 0, false, step["text"].get<std::string>()};
    }
    if (action == "hold") return KeyStep{KeyOf(step, "hold"), true};
    if (action == "release") return KeyStep{KeyOf(step, "release"), false};
    if (action == "holdButton") return ButtonStep{ConfiguredName(step, "holdButton", engine::kInputButtons, "button", "buttons"), true};
    if (action == "releaseButton") return ButtonStep{ConfiguredName(step, "releaseButton", engine::kInputButtons, "button", "buttons"), false};
    if (action == "axis") {
        if (!step.contains("value")) throw StepError("\"axis\" needs a \"value\"");
        return AxisStep{ConfiguredName(step, "axis", engine::kInputAxes, "axis", "axes"), static_cast<float>(Number(step, "value", -kFloatMax, kFloatMax))};
    }
    if (action == "tilt") {
        const json& v = step.at("tilt");
        // The size is checked before the elements are indexed, so a shorter list ends in the error
        // and not in an out-of-range access.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw StepError("\"tilt\" needs three numbers [x, y, z]");
        float g[3];
        for (std::size_t i = 0; i < 3; ++i) {
            double d = v[i].get<double>();
            // Written as a negated <= so that a NaN, which compares false with everything, would
            // be refused too.
            if (!(std::fabs(d) <= kFloatMax)) throw StepError("\"tilt\" needs three numbers [x, y, z] in float range");
            g[i] = static_cast<float>(d);
        }
        return TiltStep{{g[0], g[1], g[2]}};
    }
    if (action == "joysticks") {
        const json& v = step.at("joysticks");
        if (!v.is_array()) throw StepError("\"joysticks\" needs a list of names");
        std::vector<std::string> names;
        for (const json& n : v) {
            if (!n.is_string()) throw StepError("\"joysticks\" needs a list of names");
            names.push_back(n.get<std::string>());
        }
        return JoysticksStep{std::move(names)};
    }
    if (action == "wait") return WaitStep{Number(step, "wait", 0, 24 * 3600)};
    if (action == "waitFrames") {
        const json& v = step.at("waitFrames");
        // Only JSON integers pass, so 2.0 is refused. The range is tested as long long before the
        // value is narrowed; 10000000 fits an int, so the get<int>() below cannot overflow.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 10'000'000)
            throw StepError("\"waitFrames\" needs a whole number from 0 to 10000000");
        return WaitFramesStep{v.get<int>()};
    }
    if (action == "expectScene") return ExpectSceneStep{Text(step, "expectScene"), OptionalSeconds(step, "within")};
    if (action == "expectText") return ExpectTextStep{Text(step, "expectText"), Text(step, "text"), OptionalSeconds(step, "within")};
    if (action == "answerDialog") {
        std::optional<std::string> title;
        // No "title" leaves the optional empty and any dialog will do. A title that is present but
        // empty is kept as a real expectation, matching only a dialog whose title is empty.
        if (step.contains("title")) {
            if (!step["title"].is_string()) throw StepError("\"title\" needs a text");
            title = step["title"].get<std::string>();
        }
        return AnswerDialogStep{Text(step, "answerDialog"), std::move(title), OptionalSeconds(step, "within")};
    }
    // ParseScript passes only names from kActions, so from there this is reached just when a name
    // was added to that set without a branch above.
    throw StepError("unknown step \"" + action + "\"");
}

// The fields each action may carry besides itself and "note".
const std::set<std::string>& ExtraFields(const std::string& action) {
    // Static because the function returns references, which must stay valid after it returns.
    static const std::set<std::string> none, value{"value"}, within{"within"}, dialog{"title", "within"}, on{"on"},
        option{"option"}, text{"text"}, textWithin{"text", "within"};
    if (action == "axis" || action == "slide") return value;
    if (action == "toggle") return on;
    if (action == "pick") return option;
    if (action == "type") return text;
    if (action == "expectScene") return within;
    if (action == "expectText") return textWithin;
    if (action == "answerDialog") return dialog;
    return none;
}

// Decides which field of an entry is its action. Argument names such as "value", "text" or
// "within" must stay out of it, or an entry using one would be rejected for having two actions.
const std::set<std::string> kActions = {"press",  "holdUi", "releaseUi", "slide", "toggle", "pick", "type", "hold",      "release", "holdButton", "releaseButton",
                                        "axis",   "tilt",      "joysticks", "wait",     "waitFrames",
                                        "expectScene", "expectText", "answerDialog"};

}  // namespace

// Checks the whole script before anything is played, and stops at the first bad step. An empty
// list is valid and gives no steps and no error.
ParsedScript ParseScript(const std::string& text, const std::string& source) {
    ParsedScript result;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {  // also a number too large for any type
        result.error = "script " + source + ": not valid JSON: " + e.what();
        return result;
    }
    if (!root.is_array()) {
        result.error = "script " + source + ": must be a list of steps";
        return result;
    }
    int index = 0;
    for (const json& entry : root) {
        ++index;
        std::string where = "script " + source + ": step " + std::to_string(index);
        try {
            if (!entry.is_object()) throw StepError("must be an object such as {\"wait\": 1}");
            std::string action;
            // Looks at every field instead of stopping at the first action, since a second one
            // leaves the order of play unclear. With {"press": "A", "hold": "W"} the message names
            // "hold" first, because the JSON library keeps object keys sorted.
            for (const auto& [field, value] : entry.items()) {
                if (!kActions.contains(field)) continue;
                if (!action.empty()) throw StepError("has two actions, \"" + action + "\" and \"" + field + "\"");
                action = field;
            }
            if (action.empty()) {
                // Tells a misspelt action from an absent one: {"pres": "A"} reports the unknown
                // step "pres", while {} or an entry with only a "note" falls through to the
                // message below.
                for (const auto& [field, value] : entry.items())
                    if (field != "note") throw StepError("unknown step \"" + field + "\"");
                throw StepError("has no action (such as \"wait\" or \"press\")");
            }
            // Refuses stray fields so that a typo such as "witin" is reported and does not quietly
            // leave the deadline at 0.
            for (const auto& [field, value] : entry.items())
                if (field != action && field != "note" && !ExtraFields(action).contains(field))
                    throw StepError("\"" + action + "\" takes no field \"" + field + "\"");
            Step step{ParseAction(entry, action), {}, index};
            if (entry.contains("note")) step.note = Text(entry, "note");
            result.steps.push_back(std::move(step));
        } catch (const StepError& e) {
            result.error = where + ": " + e.what();
            // An error always comes with an empty list, so a caller cannot play the first half of
            // a broken script.
            result.steps.clear();
            return result;
        }
    }
    return result;
}

// A file that does not exist is reported apart from one that exists but could not be read. The
// path becomes the source name in ParseScript's messages.
ParsedScript LoadScript(const std::filesystem::path& file) {
    engine::FileRead read = engine::ReadWholeFile(file);
    if (!read.exists) return {{}, "script " + file.string() + ": no such file"};
    if (!read.error.empty()) return {{}, "script " + read.error};
    return ParseScript(read.bytes, file.string());
}

// Used both for the progress output and inside failure messages. Deadlines and an expected dialog
// title are left out. An action type without a branch here still compiles but prints as nothing.
std::string Describe(const Step& step) {
    std::ostringstream s;
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, PressStep>) s << "press " << a.path;
            else if constexpr (std::is_same_v<T, UiStep>) {
                switch (a.kind) {
                    case UiStep::Kind::Hold: s << "hold " << a.path; break;
                    case UiStep::Kind::Release: s << "release " << a.path; break;
                    case UiStep::Kind::Slide: s << "slide " << a.path << " to " << a.value; break;
                    case UiStep::Kind::Toggle: s << "toggle " << a.path << (a.on ? " on" : " off"); break;
                    case UiStep::Kind::Pick: s << "pick \"" << a.text << "\" in " << a.path; break;
                    case UiStep::Kind::Type: s << "type \"" << a.text << "\" into " << a.path; break;
                }
            }
            else if constexpr (std::is_same_v<T, KeyStep>) s << (a.hold ? "hold " : "release ") << engine::KeyName(a.key);
            else if constexpr (std::is_same_v<T, ButtonStep>) s << (a.hold ? "hold button " : "release button ") << a.name;
            else if constexpr (std::is_same_v<T, AxisStep>) s << "axis " << a.name << " = " << a.value;
            else if constexpr (std::is_same_v<T, TiltStep>)
                s << "tilt " << a.acceleration.x << ", " << a.acceleration.y << ", " << a.acceleration.z;
            else if constexpr (std::is_same_v<T, JoysticksStep>) s << "joysticks: " << a.names.size() << " connected";
            else if constexpr (std::is_same_v<T, WaitStep>) s << "wait " << a.seconds << " s";
            else if constexpr (std::is_same_v<T, WaitFramesStep>) s << "wait " << a.frames << " frames";
            else if constexpr (std::is_same_v<T, ExpectSceneStep>) s << "expect scene " << a.scene;
            else if constexpr (std::is_same_v<T, ExpectTextStep>) s << "expect text \"" << a.text << "\" at " << a.path;
            else if constexpr (std::is_same_v<T, AnswerDialogStep>) s << "answer dialog with " << a.button;
        },
        step.action);
    if (!step.note.empty()) s << " (" << step.note << ")";
    return s.str();
}

}  // namespace app
