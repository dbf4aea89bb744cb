#pragma once
// Rich-text markup of interface texts, kept as data: the text keeps its tags, and
// a backend (or a test) asks for the styled runs. Recognised tags: <b>, <i>,
// <size=N>, <color=#RGB|#RRGGBB|#RRGGBBAA|name>, each closed by its </tag>.
// An open tag never closed styles the rest of the text. Anything else, and a
// closing tag that does not match the innermost open one, stays literal text, as
// the platform's text renderer shows it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace engine {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<int> size;            // font size override
    std::optional<Color> color;         // colour override
};

// Runs in order; adjacent runs always differ in style. Empty text gives no runs.
std::vector<TextRun> ParseRichText(std::string_view markup);

// The text a reader sees: markup with its recognised tags removed.
std::string StripRichText(std::string_view markup);

}  // namespace engine
