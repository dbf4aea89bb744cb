/*
 * Checks the conversion between float colours and byte colours, colour arithmetic, and the trip
 * through HSV. Float channels may lie outside 0 to 1; the clamp comes with the conversion to
 * bytes.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include <limits>

using engine::Color;
using engine::Color32;

TEST(Color, ToBytesClampsAndRoundsHalfToEven) {
    struct Case { float channel; int byte; } cases[] = {
        {0, 0}, {1, 255}, {-0.5f, 0}, {2, 255},
        {0.5f, 128},                                         // 127.5 -> 128 (even)
        {0.1f, 26},                                          // 25.5f -> 26 (even)
        {0.3f, 76},                                          // 76.5f -> 76 (even)
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (auto c : cases) EXPECT_EQ(Color32(Color(c.channel, 0, 0, 1)).r, c.byte) << c.channel;
    Color back = Color32(255, 0, 51, 255);
    // 51 / 255 is 0.2, so bytes are divided by 255, not 256.
    EXPECT_TRUE(back == Color(1, 0, 0.2f, 1));
}

TEST(Color, ArithmeticAndLerp) {
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.5f) == Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 3) == Color::white);
    // Scaling takes alpha along with the other channels, so opaque red becomes half transparent.
    EXPECT_TRUE(Color::red * 0.5f == Color(0.5f, 0, 0, 0.5f));
    EXPECT_TRUE(Color() == Color::clear);
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1);
}

TEST(Color, HsvRoundTripOfOrange) {
    Color orange = Color32(0xFF, 0x80, 0x00, 0xFF);
    float h, s, v;
    Color::RGBToHSV(orange, h, s, v);
    // Hue is a fraction of a whole turn: green is 128 / 255 = 0.50196 of red, and a sixth of that
    // is 0.08366.
    EXPECT_NEAR(h, 0.08366f, 1e-4f);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(v, 1);
    Color32 back = Color::HSVToRGB(h, s, v);
    EXPECT_TRUE(back == Color32(0xFF, 0x80, 0x00, 0xFF));
}
