/*
 * Checks reading colours from hex text and writing them back. TryParseHtmlString insists on the
 * '#' and takes short forms, while TryParseHex makes the '#' optional but wants full-length
 * digits. The writers produce upper-case digits without a '#', which is why the round trip adds
 * one before parsing.
 */
#include "engine/math/color_utility.h"

#include <gtest/gtest.h>

namespace ColorUtility = engine::ColorUtility;
using engine::Color;
using engine::Color32;

TEST(ColorUtility, ParsesHtmlNotation) {
    // Short forms double each digit, so #F80 reads as FF, 88, 00 or 255, 136, 0. Without alpha
    // digits the colour is opaque.
    struct Case { const char* text; bool ok; Color32 color; } cases[] = {
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#F80", true, {255, 136, 0, 255}},
        {"#F808", true, {255, 136, 0, 136}},
        {"FF8000", false, {0, 0, 0, 0}},                     // HTML notation needs the '#'
        {"#GG0000", false, {0, 0, 0, 0}},
        {"#FF800", false, {0, 0, 0, 0}},
        {"#", false, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts as white so that a failed parse has to overwrite it to pass the comparison with
        // clear.
        Color color = Color::white;
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, color), c.ok) << c.text;
        EXPECT_TRUE(Color32(color) == c.color) << c.text;    // failure leaves clear
    }
    Color color;
    EXPECT_TRUE(ColorUtility::TryParseHex("FF8000", color));
    EXPECT_TRUE(ColorUtility::TryParseHex("#FF800080", color));
    EXPECT_FALSE(ColorUtility::TryParseHex("F80", color));
}

TEST(ColorUtility, FormatsSixUpperCaseDigitsRoundingHalfToEven) {
    struct Case { Color color; const char* rgb; } cases[] = {
        {{1, 0.5f, 0}, "FF8000"},                             // 127.5 -> 128
        {{0.3f, 0.1f, 0}, "4C1A00"},                          // 76.5 -> 76, 25.5 -> 26
        {{2, -1, 0.5f}, "FF0080"},                            // clamped
        {{0, 0, 0, 0}, "000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorUtility::ToHtmlStringRGB(c.color), c.rgb) << c.rgb;
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1, 1, 1, 0.5f}), "FFFFFF80");
}

TEST(ColorUtility, HexSurvivesARoundTripThroughHsv) {
    // The greys, black and white have no hue of their own, and FF0001 sits just short of a full
    // turn of hue; these are where a conversion through HSV easily slips.
    for (const char* hex : {"FF8000", "123456", "00FF7F", "FEDCBA", "808080", "000000", "FFFFFF", "FF0001"}) {
        Color color;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(std::string("#") + hex, color)) << hex;
        float h, s, v;
        Color::RGBToHSV(color, h, s, v);
        EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color::HSVToRGB(h, s, v)), hex) << hex;
    }
}
