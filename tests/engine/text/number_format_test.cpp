/*
 * Pins how FormatNumber turns integers, floats and doubles into text. A letter with optional
 * digits picks a standard format; other text is a custom pattern of digit places, literals and
 * sections. The two round differently: custom patterns first reduce a double to 15 significant
 * digits (a float to seven) and round halves away from zero, while F and N round the exact binary
 * value with ties to even. Tables hold chosen cases, and a generated spread of doubles is compared
 * with the C library's output.
 */
#include "engine/text/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using engine::FormatNumber;

TEST(NumberFormat, IntegerCustomPatterns) {
    // Digits beyond the leftmost place are written out, so 123 under 00 stays 123. The two int64
    // limits need exact integer handling: the smallest has a magnitude that int64 cannot hold, so
    // plain negation would overflow, and the largest has 19 digits, which a detour through double
    // would lose.
    struct Case { std::int64_t value; const char* format; const char* text; } cases[] = {
        {0, "#", ""},                                        // zero under '#' writes nothing
        {7, "#", "7"},
        {-5, "#", "-5"},
        {0, "#,#", ""},
        {1234567, "#,#", "1,234,567"},
        {999, "#,#", "999"},
        {1000, "#,#", "1,000"},
        {5, "$#", "$5"},
        {0, "$##,###", "$"},                                 // a lone dollar sign
        {1400, "$##,###", "$1,400"},
        {1234567, "$##,###", "$1,234,567"},
        {-1400, "$##,###", "-$1,400"},
        {0, "0", "0"},
        {7, "00", "07"},
        {123, "00", "123"},
        {45, "####", "45"},
        {250, "#hp", "250hp"},
        {0, "#hp", "hp"},
        {0, "#0hp", "0hp"},
        {0, "#0", "0"},
        {5, "'#'0", "#5"},
        {5, "\\#0", "#5"},
        {5, "\"x\"0\"y\"", "x5y"},
        {-5, "#;(#)", "(5)"},
        {0, "#;(#);zero", "zero"},
        {5, "#;(#);zero", "5"},
        {-5, "#;;zero", "-5"},                               // empty negative section: the first applies
        {1234567, "#,##0,,", "1"},                           // trailing commas divide by 1000 each
        {1234567, "0,", "1235"},
        {12345, "0.00E+00", "1.23E+04"},
        {12345, "0e0", "1e4"},
        {1, "0.00", "1.00"},
        {std::numeric_limits<std::int64_t>::min(), "#,#", "-9,223,372,036,854,775,808"},
        {std::numeric_limits<std::int64_t>::max(), "0", "9223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " \"" << c.format << '"';
}

TEST(NumberFormat, IntegerTypesAllFormatAlike) {
    EXPECT_EQ(FormatNumber(0, "#"), "");
    EXPECT_EQ(FormatNumber(std::int32_t{-12}, "0.0"), "-12.0");
    // This value is above the signed range; read as int64 it would come out as -1.
    EXPECT_EQ(FormatNumber(std::uint64_t{18446744073709551615u}, "#,#"), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatNumber(std::uint8_t{200}), "200");
    EXPECT_EQ(FormatNumber(-42), "-42");
}

TEST(NumberFormat, DoubleCustomPatternsRoundHalfAwayFromZero) {
    // Rounding comes before the choice of section: -0.001 at two decimals becomes 0 and takes the
    // third section, not the bracketed second. Digits fill the places from the right while
    // literals between them keep their position, which is how ten digits become (123) 456-7890.
    struct Case { double value; const char* format; const char* text; } cases[] = {
        {52.3, "0.00s", "52.30s"},
        {10, "0.00s", "10.00s"},
        {2.5, "0", "3"},
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {12344.5, "#", "12345"},
        {0.5, "#", "1"},
        {0.4, "#", ""},
        {-0.4, "0", "-0"},                                   // the sign of a rounded-away negative stays
        {-0.4, "#", ""},
        {2.25, "0.0", "2.3"},
        {1.005, "0.00", "1.01"},                             // 15 digits first: 1.00500000000000
        {0.75, "#%", "75%"},
        {0.004, "0.00", "0.00"},
        {0.005, "0.00", "0.01"},
        {1234.5, "#,#", "1,235"},
        {-0.001, "0.00;(0.00);zero", "zero"},                // rounds to zero: the zero section
        {0.00012, "0.0e0", "1.2e-4"},
        {1e20, "#,#", "100,000,000,000,000,000,000"},
        {123.456, "#.##", "123.46"},
        {123.4, "#.##", "123.4"},
        {123, "#.##", "123"},
        {0.5, ".##", ".5"},
        {2.0 / 3.0, "0.###############", "0.666666666666667"},  // no more than 15 digits
        {1234.5678, "#,##0.00", "1,234.57"},
        {0, "#,##0.00", "0.00"},
        {-1234.5, "#,##0.0;(#,##0.0)", "(1,234.5)"},
        {0.5, "0%", "50%"},
        {0, "0.#", "0"},
        {0.1, "#.#", ".1"},
        {1, "00.00", "01.00"},
        {1234567890, "(###) ###-####", "(123) 456-7890"},
        {42, "My number: 0", "My number: 42"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " \"" << c.format << '"';
}

TEST(NumberFormat, FloatsFormatFromTheirOwnSinglePrecisionValue) {
    // Widening to double first would bring out the float's storage error: 0.1f is about
    // 0.10000000149, which nine places would print as 0.100000001.
    float paint = 0.6f;
    float pointsPrice = 1.4f;
    struct Case { const char* label; float value; const char* format; const char* text; } cases[] = {
        {"1 - 0.6f", 1 - paint, "#%", "40%"},                // 0.39999998f: seven digits give 0.4000000
        {"1 - 0.75f", 1 - 0.75f, "#%", "25%"},
        {"1000 * 0.75f", 1000 * 0.75f, "#", "750"},
        {"1000 * 1.4f", 1000 * pointsPrice, "#", "1400"},
        {"2.5f", 2.5f, "#", "3"},
        {"0.1f", 0.1f, "0.000000000", "0.100000000"},        // seven digits, then zeros
        {"1/3f", 1.0f / 3.0f, "0.##########", "0.3333333"},
        {"16777216f", 16777216.0f, "#,#", "16,777,220"},  // only seven digits survive
        {"-0f", -0.0f, "0", "-0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.label << " \"" << c.format << '"';
}

TEST(NumberFormat, FixedAndNumberFormatsRoundTheExactValueTiesToEven) {
    // Exact halves go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. 0.35 is no tie,
    // being stored slightly below, and goes down to 0.3. The 2.5 that gives 2 here gives 3 under
    // the custom pattern 0. The precision defaults to 2 and may have leading zeros, as in F002.
    struct Case { double value; const char* format; const char* text; } cases[] = {
        {2.5, "f0", "2"},
        {3.5, "f0", "4"},
        {-2.5, "F0", "-2"},
        {0.5, "F0", "0"},
        {1.5, "F0", "2"},
        {0.125, "F2", "0.12"},
        {0.375, "F2", "0.38"},
        {1.005, "F2", "1.00"},                               // stored as 1.00499999999999989...
        {2.675, "F2", "2.67"},
        {0.25, "F1", "0.2"},
        {0.35, "F1", "0.3"},
        {52.3, "f2", "52.30"},
        {1.23456, "f3", "1.235"},
        {0, "F2", "0.00"},
        {-0.001, "F2", "-0.00"},
        {1.5, "F", "1.50"},
        {123.456, "F002", "123.46"},
        {1234567.891, "N2", "1,234,567.89"},
        {-1234567.891, "N0", "-1,234,568"},
        {999.999, "N2", "1,000.00"},
        {0.001, "N", "0.00"},
        {1e21, "F0", "1000000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " \"" << c.format << '"';

    EXPECT_EQ(FormatNumber(2.5f, "f0"), "2");
    EXPECT_EQ(FormatNumber(0.1f, "F10"), "0.1000000015");   // the float's exact value
    EXPECT_EQ(FormatNumber(0.1, "F10"), "0.1000000000");
    EXPECT_EQ(FormatNumber(42, "F2"), "42.00");
    EXPECT_EQ(FormatNumber(-1234567, "N0"), "-1,234,567");
    EXPECT_EQ(FormatNumber(1234, "N"), "1,234.00");
}

// The C library's formatter is the reference for correctly rounded digits:
// fixed places ("F") and the digits a custom exponent pattern starts from.
std::vector<double> SpreadOfDoubles() {
    // 4503599627370495.5 is 2^52 - 0.5, the last half before doubles become whole numbers. 1e300
    // and 5e-324 stretch the digits on either side of the point.
    std::vector<double> values = {0.5, 1.5, 2.5, 1000.25, 99999.5, 100000.5, 4503599627370495.5, 9007199254740991.0, 0.125, 1.005, 2.675, 1e21, 1e300, 5e-324, 1e-7, 123456.5,
                                  4503599627370496.5, 9007199254740993.0, 0.30000000000000004};
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 bits(20240611);
    for (int i = 0; i < 3000; ++i) {
        // Exponents from 2^-60 to 2^80, where the digits of every place count.
        const std::uint64_t exponent = 1023 - 60 + bits() % 141;
        // The sign bit stays 0, the biased exponent lies between 963 and 1103, and 52 random bits
        // fill the fraction, so the result is a positive, normal number.
        const std::uint64_t pattern = (exponent << 52) | (bits() & ((std::uint64_t{1} << 52) - 1));
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        values.push_back(value);
        values.push_back(static_cast<double>(static_cast<float>(value)));   // few bits: many exact ties
        // Multiples of an eighth can end in .125 or .375, exact ties at two places. Values under a
        // sixteenth become 0, which brings negative zero into the comparison.
        values.push_back(std::round(value * 8) / 8);
    }
    return values;
}

TEST(NumberFormat, FixedPlacesAndExponentDigitsAreThoseOfTheCLibrary) {
    int checked = 0;
    for (double value : SpreadOfDoubles()) {
        // 99 is the highest precision accepted. For 1e300 it takes 301 + 1 + 99 characters plus a
        // sign and the terminator, 403 of the buffer's 512.
        for (int places : {0, 1, 2, 3, 5, 8, 17, 30, 99}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", places, value);
            ASSERT_EQ(FormatNumber(value, "F" + std::to_string(places)), expected) << value << " F" << places;
            std::snprintf(expected, sizeof expected, "-%.*f", places, value);
            ASSERT_EQ(FormatNumber(-value, "F" + std::to_string(places)), expected) << -value << " F" << places;
            ++checked;
        }
        // Fifteen significant digits under an exponent pattern: "%.14e" with the pattern's exponent.
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.14e", value);
        std::string text(printed);
        const std::size_t e = text.find('e');
        const int exponent = std::stoi(text.substr(e + 1));
        char tail[16];
        // C writes at least two exponent digits and the pattern asks for three, so the tail is
        // rebuilt. Width four including the sign turns 4 into +004, and 12345 is expected as
        // 1.23450000000000E+004.
        std::snprintf(tail, sizeof tail, "E%+04d", exponent);
        ASSERT_EQ(FormatNumber(value, "0.00000000000000E+000"), text.substr(0, e) + tail) << value;
    }
    // The count guards against a loop that checks nothing: 3,000 rounds of three values plus 19
    // fixed ones, at nine precisions, make 81,171.
    EXPECT_GT(checked, 20000);
}

TEST(NumberFormat, GeneralAndRoundTripWriteTheShortestText) {
    // Without a precision the text has the fewest digits that read back as the same double, hence
    // 0.30000000000000004 for 0.1 + 0.2. With one, an exponent appears when the number has more
    // whole digits than the precision: 123456789 has nine against the three of G3. The case of the
    // format letter sets that of the E.
    struct Case { double value; const char* format; const char* text; } cases[] = {
        {0.1, "", "0.1"},
        {0.1 + 0.2, "R", "0.30000000000000004"},
        {1.0 / 3.0, "G", "0.3333333333333333"},
        {1e20, "G", "1E+20"},
        {1e15, "G", "1000000000000000"},
        {1e-5, "G", "1E-05"},
        {0.0001, "G", "0.0001"},
        {-60, "G", "-60"},
        {1766745600.25, "", "1766745600.25"},
        {12345.6789, "G5", "12346"},
        {0.00012345, "g3", "0.000123"},
        {123456789, "G3", "1.23E+08"},
        {1e20, "g", "1e+20"},
        {0, "G", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " \"" << c.format << '"';

    // The shortest text depends on the type: eight digits tell this float from its neighbours, but
    // the same value as a double takes sixteen.
    float third = 1.0f / 3.0f;
    EXPECT_EQ(FormatNumber(third), "0.33333334");
    EXPECT_EQ(FormatNumber(static_cast<double>(third)), "0.3333333432674408");  // single vs double
    EXPECT_EQ(FormatNumber(1000 * 1.4f), "1400");
    EXPECT_EQ(FormatNumber(1000 * static_cast<double>(1.4f)), "1399.999976158142");
    EXPECT_EQ(FormatNumber(1e10f), "1E+10");
    EXPECT_EQ(FormatNumber(16777216.0f), "16777216");
    EXPECT_EQ(FormatNumber(1000), "1000");
    EXPECT_EQ(FormatNumber(123456, "G3"), "1.23E+05");
    EXPECT_EQ(FormatNumber(125, "G2"), "1.3E+02");          // integers round half away from zero
}

TEST(NumberFormat, NonFiniteValues) {
    // The format has no effect on these values, be it custom, fixed or absent.
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "#"), "NaN");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "F2"), "Infinity");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(NumberFormat, BadStandardFormatsThrow) {
    // A letter followed by digits is read as a standard format, so an unknown letter, a precision
    // over 99 or R with an integer is an error. The trailing x in F2x breaks that shape, and the
    // characters are copied out as literals.
    EXPECT_THROW(FormatNumber(1.0, "X2"), engine::FormatError);
    EXPECT_THROW(FormatNumber(1.0, "F100"), engine::FormatError);
    EXPECT_THROW(FormatNumber(5, "R"), engine::FormatError);
    EXPECT_EQ(FormatNumber(5, "F2x"), "F2x");                // not a standard format: a custom one
}
