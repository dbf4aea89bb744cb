/*
 * Splits markup with b, i, size and color tags into runs of text that share one style. One scan
 * keeps the current style and a stack of open tags; a closing tag brings back the style saved when
 * its tag was opened. Whatever ApplyTag refuses stays in the text as written, so no input is an
 * error. Stripping goes through the same parser, so both agree on what counts as a tag.
 */
#include "engine/ui/rich_text.h"

#include <charconv>
#include <cctype>

namespace engine {
namespace {

struct Style {
    bool bold = false;
    bool italic = false;
    std::optional<int> size;
    std::optional<Color> color;
    bool operator==(const Style& o) const {
        auto sameColor = [](const std::optional<Color>& a, const std::optional<Color>& b) {
            if (a.has_value() != b.has_value()) return false;
            return !a || (a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a);
        };
        return bold == o.bold && italic == o.italic && size == o.size && sameColor(color, o.color);
    }
};

enum class TagKind { Bold, Italic, Size, Color };

struct OpenTag {
    TagKind kind;
    Style before;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a hex value or a listed name, either one in matching single or double quotes. Names are
// compared exactly, so capitals do not match.
std::optional<Color> ParseColorValue(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') {
        std::string_view hex = v.substr(1);
        int d[8];
        for (std::size_t i = 0; i < hex.size(); ++i) {
            // The bound is tested before the digit is stored, so a ninth digit is refused without
            // writing past the array.
            if (i >= 8 || (d[i] = HexDigit(hex[i])) < 0) return std::nullopt;
        }
        auto pair = [&](int i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
        // A short digit stands for itself doubled: 8 becomes 8 * 17 = 136, the same as the pair
        // 88.
        auto single = [&](int i) { return (d[i] * 17) / 255.0f; };
        switch (hex.size()) {
            case 3: return Color(single(0), single(1), single(2), 1);
            case 4: return Color(single(0), single(1), single(2), single(3));
            case 6: return Color(pair(0), pair(2), pair(4), 1);
            case 8: return Color(pair(0), pair(2), pair(4), pair(6));
            default: return std::nullopt;
        }
    }
    struct Named { std::string_view name; Color c; };
    static constexpr Named names[] = {
        {"red", Color::red},     {"green", Color(0, 0.5f, 0, 1)}, {"blue", Color::blue},
        {"white", Color::white}, {"black", Color::black},         {"yellow", Color(1, 1, 0, 1)},
        {"cyan", Color::cyan},   {"magenta", Color::magenta},     {"grey", Color(0.5f, 0.5f, 0.5f, 1)},
        {"gray", Color(0.5f, 0.5f, 0.5f, 1)}, {"orange", Color(1, 0.647f, 0, 1)},
    };
    for (const auto& n : names)
        if (n.name == v) return n.c;
    return std::nullopt;
}

// Reads the tag starting at markup[pos] == '<'. On success applies it to the style
// stack and returns the index after '>'.
std::optional<std::size_t> ApplyTag(std::string_view markup, std::size_t pos, Style& style,
                                    std::vector<OpenTag>& open) {
    std::size_t close = markup.find('>', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = markup.substr(pos + 1, close - pos - 1);
    if (body.empty()) return std::nullopt;
    if (body.front() == '/') {
        std::string_view name = body.substr(1);
        TagKind kind;
        if (name == "b") kind = TagKind::Bold;
        else if (name == "i") kind = TagKind::Italic;
        else if (name == "size") kind = TagKind::Size;
        else if (name == "color") kind = TagKind::Color;
        else return std::nullopt;
        // Only the innermost open tag can be closed. If b and then i are open, a closing b is
        // refused and shown as text, and both styles stay in force.
        if (open.empty() || open.back().kind != kind) return std::nullopt;
        style = open.back().before;
        open.pop_back();
        return close + 1;
    }
    // Changes go to a copy, so a tag refused further down leaves the style and the stack
    // untouched.
    Style next = style;
    TagKind kind;
    if (body == "b") {
        kind = TagKind::Bold;
        next.bold = true;
    } else if (body == "i") {
        kind = TagKind::Italic;
        next.italic = true;
    } else if (body.starts_with("size=")) {
        std::string_view v = body.substr(5);
        int size = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
        // The whole value must be a positive integer: 12px stops at the p, and a number too large
        // for int sets ec. Quotes are not accepted here, unlike for colours.
        if (ec != std::errc() || end != v.data() + v.size() || size <= 0) return std::nullopt;
        kind = TagKind::Size;
        next.size = size;
    } else if (body.starts_with("color=")) {
        auto c = ParseColorValue(body.substr(6));
        if (!c) return std::nullopt;
        kind = TagKind::Color;
        next.color = *c;
    } else {
        return std::nullopt;
    }
    open.push_back({kind, style});
    style = next;
    return close + 1;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view markup) {
    std::vector<TextRun> runs;
    Style style;
    std::vector<OpenTag> open;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        Style last = runs.empty() ? Style{} : Style{runs.back().bold, runs.back().italic, runs.back().size,
                                                    runs.back().color};
        // Equal neighbours are joined, so a tag pair with nothing inside does not split the text
        // around it.
        if (!runs.empty() && last == style) {
            runs.back().text += piece;
        } else {
            runs.push_back({std::string(piece), style.bold, style.italic, style.size, style.color});
        }
    };
    std::size_t i = 0, literalStart = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            Style before = style;
            auto after = ApplyTag(markup, i, style, open);
            if (after) {
                // ApplyTag has already switched the style, but the text before the tag belongs to
                // the old one, so the old style is put back while that text is appended.
                Style changed = style;
                style = before;
                append(markup.substr(literalStart, i - literalStart));
                style = changed;
                i = literalStart = *after;
                continue;
            }
        }
        // A refused bracket is passed by one character only, so a real tag after a stray less-than
        // sign is still found.
        ++i;
    }
    // The text after the last tag; a tag left open styles it to the end.
    append(markup.substr(literalStart));
    return runs;
}

std::string StripRichText(std::string_view markup) {
    std::string out;
    for (const auto& run : ParseRichText(markup)) out += run.text;
    return out;
}

}  // namespace engine
