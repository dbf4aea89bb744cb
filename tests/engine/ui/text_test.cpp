/*
 * Checks how a text is split into styled runs, how large it is drawn and how wide it measures. The
 * markup tests call the parser directly and need no scene; the others put a text into a box on a
 * canvas and use the fixed headless character sizes, so the results can be worked out by hand.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

TEST(RichText, MarkupIsKeptAsStyledRuns) {
    struct Case {
        const char* markup;
        const char* plain;
        std::size_t runs;
    } cases[] = {
        {"", "", 0},
        {"plain", "plain", 1},
        {"<b>bold</b> text", "bold text", 2},
        {"<color=green>Host</color>\nGuest", "Host\nGuest", 2},
        {"<size=20><i>x</i></size>", "x", 1},
        {"<color=#FF000080>half red</color>", "half red", 1},
        {"a <u>b</u>", "a <u>b</u>", 1},              // not a known tag: literal
        {"<b>open", "open", 1},                         // never closed: to the end
        {"<b>x</i></b>", "x</i>", 1},                  // mismatched close stays text
        {"1 < 2 > 0", "1 < 2 > 0", 1},
        {"<color=nonsense>x</color>", "<color=nonsense>x</color>", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripRichText(c.markup), c.plain) << c.markup;
        // The number of runs shows where the style changes; nested tags around the same characters
        // still make a single run, and an empty text makes none.
        EXPECT_EQ(ParseRichText(c.markup).size(), c.runs) << c.markup;
    }
    const auto runs = ParseRichText("<color=#FF0000>10</color> <b>pts</b>");
    // The space between the two tags is a run of its own, with neither colour nor bold.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "10");
    ASSERT_TRUE(runs[0].color);
    EXPECT_EQ(*runs[0].color, Color(1, 0, 0, 1));
    EXPECT_TRUE(runs[2].bold);
    EXPECT_FALSE(runs[1].bold);
}

// In the wrapped case "three" sets the limit: 5 × 0.5 × 28 = 70 fills the width, and three lines
// take 3 × 1.15 × 28 = 96.6 of the 100 in height. Size 29 would need 72.5.
TEST(TextBestFit, LargestSizeThatFitsTheRectangle) {
    // Headless measure: 0.5 × size per character, 1.15 × size per line.
    struct Case {
        const char* text;
        Vec2 box;
        bool wrap;
        int expected;
    } cases[] = {
        {"BRNOUT", {120, 50}, false, 40},   // 6 chars × 0.5 × 40 = 120 wide, 46 high: just fits
        {"BRNOUT", {60, 50}, false, 20},
        {"BRNOUT", {600, 500}, false, 40},  // capped at the maximum
        {"BRNOUT", {5, 5}, false, 10},      // nothing fits: the minimum
        {"one two three", {70, 100}, true, 28},  // three lines of at most 5 characters
    };
    for (const auto& c : cases) {
        UiFixture f;
        Canvas* canvas = UiFixture::MakeCanvas("Canvas");
        auto* text = UiFixture::MakeBox("Label", canvas->transform(), 0, 0, c.box.x, c.box.y)->AddComponent<Text>();
        text->text = c.text;
        text->fontSize = 14;
        text->resizeTextForBestFit = true;
        text->resizeTextMinSize = 10;
        text->resizeTextMaxSize = 40;
        text->horizontalOverflow = c.wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
        EXPECT_EQ(text->shownFontSize(), c.expected) << c.text << " in " << c.box.x << "×" << c.box.y;
        text->resizeTextForBestFit = false;
        // With best fit off, the plain font size counts again; it was left untouched by the
        // fitting.
        EXPECT_EQ(text->shownFontSize(), 14);
    }
}

// "café" has 4 characters but 5 bytes in UTF-8, so 4 × 0.5 × 10 = 20 shows that characters are
// counted. With rich text off, the tags are shown too: 11 characters give 55.
TEST(TextMeasure, PreferredSizeCountsCharactersNotBytesAndIgnoresMarkup) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    auto* text = UiFixture::MakeBox("Label", canvas->transform(), 0, 0, 100, 20)->AddComponent<Text>();
    text->fontSize = 10;
    text->text = "<b>café</b>";
    EXPECT_FLOAT_EQ(text->preferredWidth(), 20);
    text->supportRichText = false;
    EXPECT_FLOAT_EQ(text->preferredWidth(), 55);
}

}  // namespace
}  // namespace engine::test
