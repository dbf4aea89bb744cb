/*
 * Measures text on a fixed character grid and searches for the largest font size that fits a box.
 * MeasureMonospace counts lines and the widest line in whole glyphs, paragraph by paragraph, and
 * converts to units only at the end. FindBestFitSize relies solely on the measure passed to it, so
 * it works with any function of that signature.
 */
#include "engine/ui/internal/text_measure.h"

#include <algorithm>
#include <vector>

namespace engine::ui_internal {
namespace {

// Code points, not bytes: continuation bytes of UTF-8 take no advance.
int Glyphs(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Vec2 MeasureMonospace(std::string_view plain, int fontSize, float lineSpacing, float wrapWidth) {
    const float advance = kAdvancePerSize * static_cast<float>(fontSize);
    const float lineHeight = kLineHeightPerSize * static_cast<float>(fontSize) * lineSpacing;
    if (plain.empty()) return {0, 0};
    // 0 stands for no wrapping. A width below one advance still gives 1 glyph per line, which
    // keeps the divisions by perLine further down valid.
    const int perLine = (wrapWidth > 0 && advance > 0) ? std::max(1, static_cast<int>(wrapWidth / advance)) : 0;

    int lines = 0, widest = 0;
    std::size_t start = 0;
    // The test is <= so that a closing line break counts: "a\n" gets a second pass with an empty
    // paragraph and measures two lines.
    while (start <= plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string_view::npos) end = plain.size();
        std::string_view para = plain.substr(start, end - start);
        if (perLine == 0) {
            ++lines;
            widest = std::max(widest, Glyphs(para));
        } else {
            // Greedy word wrap; a word longer than a line is broken across lines.
            int col = 0;
            int paraLines = 1;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t sp = para.find(' ', i);
                if (sp == std::string_view::npos) sp = para.size();
                int word = Glyphs(para.substr(i, sp - i));
                // The extra 1 is the space before the word, needed only when the line already
                // holds something.
                int need = col == 0 ? word : col + 1 + word;
                if (need <= perLine) {
                    col = need;
                } else if (word <= perLine) {
                    widest = std::max(widest, col);
                    ++paraLines;
                    col = word;
                } else {
                    if (col > 0) {
                        widest = std::max(widest, col);
                        ++paraLines;
                    }
                    // A word of 10 glyphs at 4 per line fills 4, 4 and 2: (10 - 1) / 4 = 2 more
                    // lines, and col = 10 - 8 = 2. Subtracting 1 makes a word of 8 end on a full
                    // line with col 4, not on an empty one.
                    paraLines += (word - 1) / perLine;
                    col = word - ((word - 1) / perLine) * perLine;
                    widest = std::max(widest, perLine);
                }
                i = sp + 1;
            }
            widest = std::max(widest, col);
            lines += paraLines;
        }
        start = end + 1;
    }
    return {static_cast<float>(widest) * advance, static_cast<float>(lines) * lineHeight};
}

int FindBestFitSize(const TextMeasure& measure, std::string_view plain, Vec2 box, int minSize, int maxSize,
                    float lineSpacing, bool wrap) {
    if (maxSize < minSize) std::swap(minSize, maxSize);
    // Sizes below 1 are raised, and the upper end follows so the range is never empty: (-5, 0)
    // becomes (1, 1).
    minSize = std::max(minSize, 1);
    maxSize = std::max(maxSize, minSize);
    // Fit shrinks monotonically with size, so a binary search finds the largest fit.
    auto fits = [&](int size) {
        Vec2 s = measure(plain, size, lineSpacing, wrap ? box.x : 0);
        return s.y <= box.y + 0.001f && (wrap || s.x <= box.x + 0.001f);
    };
    // Establishes what the search maintains: lo is a size that fits.
    if (!fits(minSize)) return minSize;
    int lo = minSize, hi = maxSize;
    while (lo < hi) {
        // Rounds up so that the range shrinks on each pass. With lo 10 and hi 11, rounding down
        // would try 10 and, if it fits, repeat forever.
        int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid)) lo = mid; else hi = mid - 1;
    }
    return lo;
}

}  // namespace engine::ui_internal
