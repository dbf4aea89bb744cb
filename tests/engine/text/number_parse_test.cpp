/*
 * Checks the parsers that turn text into integers or floating-point values, or into nullopt when
 * the text as a whole is not a number. Both kinds accept white space around the number but not
 * inside it. They differ on size: an integer out of range is refused, while a floating-point value
 * goes to infinity or to 0.
 */
#include "engine/text/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(NumberParse, Integers) {
    // The smallest int32 is written as a subtraction because the literal 2147483648 does not fit
    // an int.
    struct Case { const char* text; std::optional<std::int32_t> value; } cases[] = {
        {"42", 42}, {"  -7 ", -7}, {"+3", 3}, {"\t0\n", 0}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt},
        {"1.0", std::nullopt}, {"1,000", std::nullopt}, {"12a", std::nullopt}, {"1 2", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::TryParseInt32(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(engine::TryParseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(engine::TryParseInt64("9223372036854775808"), std::nullopt);
}

TEST(NumberParse, FloatingPoint) {
    // A comma is accepted once a digit has come before it, so 1,234.5 parses and ,5 does not.
    struct Case { const char* text; std::optional<double> value; } cases[] = {
        {"0.75", 0.75}, {" -1.5 ", -1.5}, {".5", 0.5}, {"5.", 5}, {"1,234.5", 1234.5}, {"1e3", 1000},
        {"2.5E-3", 0.0025}, {"+4", 4}, {"1e400", std::numeric_limits<double>::infinity()}, {"1e-400", 0},
        {"Infinity", std::numeric_limits<double>::infinity()}, {"-infinity", -std::numeric_limits<double>::infinity()},
        {"", std::nullopt}, {".", std::nullopt}, {",5", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt},
        {"0x10", std::nullopt}, {"abc", std::nullopt}, {"1 000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::TryParseDouble(c.text), c.value) << '"' << c.text << '"';
    // NaN is unequal to itself, so it cannot go in the table.
    EXPECT_TRUE(std::isnan(*engine::TryParseDouble("nan")));
    EXPECT_EQ(engine::TryParseSingle("0.1"), 0.1f);          // rounded once, straight to float
    EXPECT_EQ(engine::TryParseSingle("1e39"), std::numeric_limits<float>::infinity());
}
