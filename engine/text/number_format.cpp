/*
 * Formats integers and floating-point values by standard letters or custom digit patterns. Each
 * finite value first becomes DecimalDigits, so the later steps work on decimal text. ParseStandard
 * picks the path: FormatStandard writes F, N, G and R, while FormatCustom works in two passes,
 * with ScanSection measuring the pattern and a second loop writing it. Both paths shorten the
 * digits through RoundAt, which also cuts trailing zeros, and the code after it relies on empty
 * digits meaning zero. No state is kept between calls.
 */
#include "engine/text/number_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// 0.1 + 0.2 is stored as 0.30000000000000004, but its first 15 digits print as 0.3 under a
// pattern.
constexpr int kDoubleCustomDigits = 15;  // significant digits a double keeps under a custom pattern
constexpr int kFloatCustomDigits = 7;
// The double 1e16 has 17 integer digits and prints in full; 1e17 has 18 and prints as 1E+17.
constexpr int kDoubleShortestMinDigits = 17;  // below this many integer digits, "G" stays fixed-point
constexpr int kFloatShortestMinDigits = 9;
constexpr int kDefaultDecimals = 2;
constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No digits means zero.
struct DecimalDigits {
    // 12.5 is held as "125" with scale 2, and 0.05 as "5" with scale -1.
    std::string digits;
    int scale = 0;
    bool negative = false;
    bool floating = false;  // floating-point values keep the sign of a zero
};

// Trailing zeros stay for now: 1200 is "1200" with scale 4. RoundAt cuts them later, and the scale
// still tells where the point belongs.
DecimalDigits FromUnsigned(std::uint64_t magnitude, bool negative) {
    DecimalDigits d;
    d.negative = negative;
    if (magnitude != 0) {
        d.digits = std::to_string(magnitude);
        d.scale = static_cast<int>(d.digits.size());
    } else {
        d.negative = false;
    }
    return d;
}

// Parses the mantissa and exponent of "d.ddde[+-]x" into digits without trailing zeros.
void FromScientificText(std::string_view text, DecimalDigits& d) {
    std::size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp = text.substr(e + 1);
        // from_chars accepts a minus sign but not a plus.
        if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
        std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    }
    for (char c : mantissa)
        if (c >= '0' && c <= '9') d.digits.push_back(c);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    std::size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    d.digits.erase(0, lead);
    // "1.25e+02" gives digits "125" and scale 3, since 1.25 x 10^2 equals 0.125 x 10^3. Each
    // leading zero removed lowers the scale by one.
    d.scale = exponent + 1 - static_cast<int>(lead);
}

// The first `significant` digits of the exact binary value, rounded correctly (ties to even).
DecimalDigits SignificantDigits(double value, int significant) {
    DecimalDigits d;
    d.floating = true;
    // signbit also sees the minus of -0.0, which a comparison with zero would miss.
    d.negative = std::signbit(value);
    if (value == 0) return d;
    // Scientific text has one digit before the point, so the precision passed is one less than the
    // number of digits wanted.
    char buffer[128];  // up to 99 digits, the point and the exponent
    // What printf's "%.*e" writes, as in FixedDigits.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, std::clamp(significant - 1, 0, 98));
    FromScientificText(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)), d);
    return d;
}

// The shortest digits that read back as the same value.
template <typename Float>
DecimalDigits ShortestDigits(Float value) {
    DecimalDigits d;
    d.floating = true;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buffer[64];
    // fabs keeps the type, so a float reaches the float overload: 0.1f gives the digit 1, where
    // widening it to double first would give 0.10000000149011612.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    FromScientificText(std::string_view(buffer, result.ptr - buffer), d);
    return d;
}

// The exact binary value rounded correctly (ties to even) to `decimals` places.
DecimalDigits FixedDigits(double value, int decimals) {
    DecimalDigits d;
    d.floating = true;
    d.negative = std::signbit(value);
    if (value == 0) return d;
    // A double has at most 309 integer digits, and a format at most 99 decimals.
    // to_chars with a precision writes what printf's "%.*f" writes, without its
    // locale and stream machinery.
    const int places = std::clamp(decimals, 0, 99);
    const double magnitude = std::fabs(value);
    if (places == 0 && magnitude < 0x1p53) {
        // Below 2^53 the nearest integer (ties to even) is exact, and is what "%.0f" writes.
        std::uint64_t whole = static_cast<std::uint64_t>(std::nearbyint(magnitude));
        if (whole == 0) return d;  // rounded to zero; the sign stays
        // Brings the number to the same form as the long path: 1200 becomes 12 with scale 2, and
        // the length of "12" then makes the scale 4.
        while (whole % 10 == 0) {
            whole /= 10;
            ++d.scale;
        }
        d.digits = std::to_string(whole);
        d.scale += static_cast<int>(d.digits.size());
        return d;
    }
    // The longest text is 309 integer digits, the point and 99 decimals, 409 characters in all.
    char buffer[320 + 100];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, places);
    std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    std::size_t point = text.find('.');
    std::string_view integer = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    std::string all = std::string(integer) + std::string(fraction);
    std::size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos) return d;  // rounded to zero; the sign stays
    // 0.05 at two places is "005" without its point; one integer digit less two leading zeros
    // gives scale -1 and digits "5".
    d.scale = static_cast<int>(integer.size()) - static_cast<int>(lead);
    d.digits = all.substr(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Cuts the digits at position `pos` (counted from the first digit). When
// `roundHalfUp`, a following digit of 5 or more carries; otherwise the digits
// are already correctly rounded and only trailing zeros go.
void RoundAt(DecimalDigits& d, int pos, bool roundHalfUp) {
    int count = static_cast<int>(d.digits.size());
    int i = std::clamp(pos, 0, count);
    // A negative pos differs from the clamped i, so nothing carries: 0.004 to one decimal has pos
    // -1 and becomes zero. At pos 0 the first digit still decides, and 0.6 to no decimals becomes
    // 1.
    if (i == pos && i < count && roundHalfUp && d.digits[i] >= '5') {
        while (i > 0 && d.digits[i - 1] == '9') --i;
        if (i > 0) {
            ++d.digits[i - 1];
        } else {
            // The carry ran through nines to the front: 9.99 to one decimal goes from "999" with
            // scale 1 to "1" with scale 2, which is 10.
            ++d.scale;
            d.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && d.digits[i - 1] == '0') --i;
    }
    d.digits.resize(i);
    if (i == 0) {
        // An integer rounded to nothing loses its minus; a floating-point value keeps it, so
        // -0.001 under F2 is -0.00.
        if (!d.floating) d.negative = false;
        d.scale = 0;
    }
}

// Positions past the end read as zero because trailing zeros are not stored.
char DigitAt(const DecimalDigits& d, std::size_t index) { return index < d.digits.size() ? d.digits[index] : '0'; }

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign) {
    out.push_back(letter);
    if (exponent < 0) {
        out.push_back('-');
        exponent = -exponent;
    } else if (plusSign) {
        out.push_back('+');
    }
    std::string digits = std::to_string(exponent);
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

// ---- Standard formats -------------------------------------------------------

struct StandardFormat {
    char letter = 0;      // 0: a custom pattern
    int precision = -1;   // -1: none given
};

// One letter followed by digits alone is a standard format; anything else leaves letter at 0 and
// is read as a custom pattern. The letter itself is not checked here: "X2" parses and is refused
// later with a FormatError.
StandardFormat ParseStandard(std::string_view format) {
    StandardFormat f;
    if (format.empty()) {
        f.letter = 'G';
        return f;
    }
    char c = format[0];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) return f;
    std::string_view rest = format.substr(1);
    if (!std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return f;
    f.letter = c;
    if (!rest.empty()) {
        // Leading zeros are allowed ("F002"); the value must stay within 0..99.
        std::size_t lead = rest.find_first_not_of('0');
        std::string_view significant = lead == std::string_view::npos ? "0" : rest.substr(lead);
        if (significant.size() > 2) throw FormatError("number format precision above 99: \"" + std::string(format) + "\"");
        std::from_chars(significant.data(), significant.data() + significant.size(), f.precision);
    }
    return f;
}

// Integer part with optional grouping, then `decimals` places.
void AppendFixed(std::string& out, const DecimalDigits& d, int decimals, bool grouped) {
    int digPos = d.scale;
    std::size_t index = 0;
    if (digPos > 0) {
        for (int i = 0; i < digPos; ++i) {
            out.push_back(DigitAt(d, index++));
            int remaining = digPos - 1 - i;
            // A separator goes in when a multiple of three digits is still to come: 12345 gets one
            // after 12.
            if (grouped && remaining > 0 && remaining % 3 == 0) out.push_back(',');
        }
    } else {
        out.push_back('0');
    }
    if (decimals > 0) {
        out.push_back('.');
        // A negative scale stands for zeros right after the point: 0.005 has scale -2, so two
        // zeros precede the 5. The min keeps them within the places asked for.
        if (digPos < 0) {
            int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        for (; decimals > 0; --decimals) out.push_back(DigitAt(d, index++));
    }
}

// Fixed-point unless the exponent is large (beyond maxDigits) or below -4.
void AppendGeneral(std::string& out, const DecimalDigits& d, int maxDigits, char expLetter) {
    int digPos = d.scale;
    bool scientific = false;
    // The decimal exponent is scale - 1: 0.0001 has scale -3 and stays fixed-point, while 0.00001
    // with scale -4 becomes 1E-05.
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    std::size_t index = 0;
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out.push_back(DigitAt(d, index++));
    } else {
        out.push_back('0');
    }
    // The point appears only if digits follow it, so 5 prints as 5 and not as "5.".
    if (index < d.digits.size() || digPos < 0) {
        out.push_back('.');
        for (; digPos < 0; ++digPos) out.push_back('0');
        for (; index < d.digits.size(); ++index) out.push_back(d.digits[index]);
    }
    if (scientific) AppendExponent(out, d.scale - 1, expLetter, 2, true);
}

// With correctlyRounded the digits were already rounded from the exact binary value, and RoundAt
// only trims them; a second rounding could change the result. Integer digits arrive whole and are
// rounded here, half up: 1250 under G2 is 1.3E+03.
std::string FormatStandard(DecimalDigits d, StandardFormat f, int maxDigits, bool correctlyRounded) {
    std::string out;
    switch (f.letter) {
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            int decimals = f.precision < 0 ? kDefaultDecimals : f.precision;
            RoundAt(d, d.scale + decimals, !correctlyRounded);
            if (d.negative) out.push_back('-');
            AppendFixed(out, d, decimals, f.letter == 'N' || f.letter == 'n');
            break;
        }
        case 'G':
        case 'g':
        case 'R':
        case 'r': {
            // An integer under plain G arrives with -1 and under G0 with 0. Both mean all its
            // digits, which keeps it fixed-point.
            if (maxDigits < 1) maxDigits = static_cast<int>(d.digits.size());
            RoundAt(d, maxDigits, !correctlyRounded);
            if (d.negative) out.push_back('-');
            char expLetter = (f.letter == 'G' || f.letter == 'R') ? 'E' : 'e';
            AppendGeneral(out, d, maxDigits, expLetter);
            break;
        }
        default:
            throw FormatError(std::string("unsupported number format '") + f.letter + "'");
    }
    return out;
}

// ---- Custom patterns --------------------------------------------------------

// Start of section 0, 1 (negative) or 2 (zero); section 0 when the wanted one is missing or empty.
std::size_t FindSection(std::string_view format, int section) {
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < format.size()) {
        char ch = format[src++];
        if (ch == '\'' || ch == '"') {
            while (src < format.size() && format[src++] != ch) {}
        } else if (ch == '\\') {
            if (src < format.size()) ++src;
        } else if (ch == ';') {
            // Semicolons inside quotes or after a backslash were skipped above, so those reaching
            // here separate sections. A result of 0 also tells FormatCustom that it must write the
            // minus sign itself.
            if (--section != 0) continue;
            if (src < format.size() && format[src] != ';') return src;
            return 0;
        }
    }
    return 0;
}

// "#,##0.00#" gives digitCount 7, decimalPos 4, firstZero 3 and lastZero 6, with grouping on. A
// firstZero of INT_MAX means the section has no '0'.
struct SectionLayout {
    int digitCount = 0;     // placeholders
    int decimalPos = -1;    // placeholders before the decimal point
    int firstZero = INT_MAX;
    int lastZero = 0;
    bool scientific = false;
    bool grouping = false;
    int scaleAdjust = 0;    // powers of ten from '%', per mille and scaling commas
};

SectionLayout ScanSection(std::string_view format, std::size_t src) {
    SectionLayout s;
    int thousandPos = -1;
    int thousandCount = 0;
    while (src < format.size() && format[src] != ';') {
        char ch = format[src++];
        switch (ch) {
            case '#':
                ++s.digitCount;
                break;
            case '0':
                if (s.firstZero == INT_MAX) s.firstZero = s.digitCount;
                ++s.digitCount;
                s.lastZero = s.digitCount;
                break;
            case '.':
                if (s.decimalPos < 0) s.decimalPos = s.digitCount;
                break;
            case ',':
                // Commas before the first placeholder or after the point have no effect. For the
                // others the position is only noted, since their meaning depends on what follows.
                if (s.digitCount > 0 && s.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == s.digitCount) {  // consecutive commas scale further
                            ++thousandCount;
                            break;
                        }
                        // Placeholders came between the earlier comma and this one, so the earlier
                        // one groups; this one is now the open case.
                        s.grouping = true;
                    }
                    thousandPos = s.digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                s.scaleAdjust += 2;
                break;
            case '\'':
            case '"':
                while (src < format.size() && format[src++] != ch) {}
                break;
            case '\\':
                if (src < format.size()) ++src;
                break;
            case 'E':
            case 'e':
                // An E is an exponent only when a zero follows, directly or after a sign. Its
                // zeros are skipped here so that they do not count as digit placeholders.
                if ((src < format.size() && format[src] == '0') ||
                    (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') && format[src + 1] == '0')) {
                    while (++src < format.size() && format[src] == '0') {}
                    s.scientific = true;
                }
                break;
            default:
                if (format.substr(src - 1, kPerMille.size()) == kPerMille) {
                    s.scaleAdjust += 3;
                    // The first byte of the sign was already consumed, so only the remaining ones
                    // are skipped.
                    src += kPerMille.size() - 1;
                }
                break;
        }
    }
    if (s.decimalPos < 0) s.decimalPos = s.digitCount;
    // A comma right before the point scales, and one with placeholders after it groups: 5000000 is
    // 5 under "0,," and 5,000,000 under "#,##0".
    if (thousandPos >= 0) {
        if (thousandPos == s.decimalPos)
            s.scaleAdjust -= thousandCount * 3;  // "0," divides by 1000
        else
            s.grouping = true;
    }
    return s;
}

// Floating-point values come with 15 or 7 digits and are rounded half up from those, so 0.125 is
// 0.13 under "0.00" although F2 gives 0.12.
std::string FormatCustom(DecimalDigits d, std::string_view format) {
    std::size_t section = FindSection(format, d.digits.empty() ? 2 : d.negative ? 1 : 0);
    SectionLayout s;
    for (;;) {
        s = ScanSection(format, section);
        if (!d.digits.empty()) {
            d.scale += s.scaleAdjust;
            // Scientific patterns keep as many digits as there are placeholders. Otherwise the
            // integer digits and the decimal placeholders count: 1234.56 under "0.0" has 4 + 2 - 1
            // = 5 digits to keep.
            int pos = s.scientific ? s.digitCount : d.scale + s.digitCount - s.decimalPos;
            RoundAt(d, pos, true);
            if (d.digits.empty()) {  // rounded away: the zero section, when there is one, takes over
                std::size_t zeroSection = FindSection(format, 2);
                // 0.004 under "0.00;-0.00;zero" rounds to nothing and is written as "zero". The
                // second pass finds no digits and ends at the break, so the scale adjustment is
                // applied once.
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!d.floating) d.negative = false;
            d.scale = 0;
        }
        break;
    }

    // Positions count down to the point: 1 is the last integer digit, 0 the first decimal. "0.00#"
    // gives firstDigit 1 and lastDigit -2, which forces one integer digit and two decimals.
    int firstDigit = s.firstZero < s.decimalPos ? s.decimalPos - s.firstZero : 0;
    int lastDigit = s.lastZero > s.decimalPos ? s.decimalPos - s.lastZero : 0;
    int digPos, adjust;
    if (s.scientific) {
        digPos = s.decimalPos;
        adjust = 0;
    } else {
        // digPos is the position of the next digit to write. adjust compares the number's integer
        // digits with the pattern's: above zero there are digits to write early, below zero there
        // are placeholders to pass before the first digit.
        digPos = std::max(d.scale, s.decimalPos);
        adjust = d.scale - s.decimalPos;
    }

    // Group separators go after the digit at each of these positions (counted from the point).
    std::vector<int> groupAt;
    // Separators are planned for the digits that will really appear: 12 under "#,##0" has two and
    // gets none, while 1234567 gets them at 6 and 3. The largest position is last in the vector,
    // so it is used first.
    if (s.grouping) {
        int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        int numDigits = std::max(firstDigit, totalDigits);
        for (int g = 3; numDigits > g; g += 3) groupAt.push_back(g);
    }
    auto maybeGroup = [&](std::string& out) {
        if (!groupAt.empty() && digPos > 1 && digPos == groupAt.back() + 1) {
            out.push_back(',');
            groupAt.pop_back();
        }
    };

    std::string out;
    // Without a negative section of its own the number needs its sign written here. Scale 0 is
    // left until the end, when it is known whether any text was written.
    if (d.negative && section == 0 && d.scale != 0) out.push_back('-');
    bool decimalWritten = false;
    std::size_t cur = 0;
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        char ch = format[src++];
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: the extra ones go before the first.
            while (adjust > 0) {
                out.push_back(DigitAt(d, cur++));
                maybeGroup(out);
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char c = 0;
                // The number has no digit at this position, so a zero appears only from the first
                // '0' placeholder on: 7 under "000" is 007, but under "##0" just 7.
                if (adjust < 0) {
                    ++adjust;
                    c = digPos <= firstDigit ? '0' : 0;
                } else {
                    // Once the digits run out, zeros go on up to the last '0' placeholder; a '#'
                    // after it writes nothing.
                    c = cur < d.digits.size() ? d.digits[cur++] : digPos > lastDigit ? '0' : 0;
                }
                if (c) {
                    out.push_back(c);
                    maybeGroup(out);
                }
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;  // a repeated point is not echoed
                // The point needs a forced decimal or a digit left to follow it: 5 under "0.##" is
                // 5, and 5.25 keeps its point.
                if (lastDigit < 0 || (s.decimalPos < s.digitCount && cur < d.digits.size())) {
                    out.push_back('.');
                    decimalWritten = true;
                }
                break;
            case '%':
                out.push_back('%');
                break;
            // ScanSection has already turned commas into grouping or scaling, so they are not
            // copied.
            case ',':
                break;
            case '\'':
            case '"':
                while (src < format.size() && format[src] != ch) out.push_back(format[src++]);
                // Steps over the closing quote; a quote left open simply runs to the end of the
                // pattern.
                if (src < format.size()) ++src;
                break;
            case '\\':
                if (src < format.size()) out.push_back(format[src++]);
                break;
            case 'E':
            case 'e': {
                // Reached for an E without zeros, or for a second exponent after the first was
                // written; both are copied as text.
                if (!s.scientific) {
                    out.push_back(ch);
                    if (src < format.size() && (format[src] == '+' || format[src] == '-')) out.push_back(format[src++]);
                    while (src < format.size() && format[src] == '0') out.push_back(format[src++]);
                    break;
                }
                bool plusSign = false;
                int zeros = 0;
                if (src < format.size() && format[src] == '0') {
                    ++zeros;
                } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
                    plusSign = true;
                } else if (src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0') {
                } else {
                    out.push_back(ch);
                    break;
                }
                while (++src < format.size() && format[src] == '0') ++zeros;
                // The mantissa shows decimalPos integer digits: 1234 under "0.00E+0" keeps 123
                // with scale 4, giving exponent 3 and 1.23E+3. Zero always has exponent 0.
                int exponent = d.digits.empty() ? 0 : d.scale - s.decimalPos;
                AppendExponent(out, exponent, ch, std::min(zeros, 10), plusSign);
                // Cleared so that the exponent is written once.
                s.scientific = false;
                break;
            }
            default:
                out.push_back(ch);  // per mille and any other text are copied as they are
                break;
        }
    }
    // Handles the sign held back above: -0.5 has scale 0 and gets its minus here. If no text was
    // written, as for a negative zero under "#", no lone minus appears.
    if (d.negative && section == 0 && d.scale == 0 && !out.empty()) out.insert(out.begin(), '-');
    return out;
}

std::string FormatInteger(std::uint64_t magnitude, bool negative, std::string_view format) {
    StandardFormat f = ParseStandard(format);
    DecimalDigits d = FromUnsigned(magnitude, negative);
    if (f.letter == 0) return FormatCustom(d, format);
    if (f.letter == 'R' || f.letter == 'r') throw FormatError("the round-trip format applies to floating-point values only");
    // The precision doubles as the digit limit, and -1 or 0 makes FormatStandard use all digits.
    if (f.letter == 'G' || f.letter == 'g') return FormatStandard(d, f, f.precision, false);
    return FormatStandard(d, f, 0, false);
}

template <typename Float>
std::string FormatFloating(Float value, std::string_view format, int customDigits, int shortestMinDigits) {
    // NaN and the infinities return before the format is parsed, so even a malformed format does
    // not throw for them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    StandardFormat f = ParseStandard(format);
    switch (f.letter) {
        case 0:
            return FormatCustom(SignificantDigits(value, customDigits), format);
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            // FixedDigits must round to the same number of places that FormatStandard will write,
            // so both use the same default.
            return FormatStandard(FixedDigits(value, f.precision < 0 ? kDefaultDecimals : f.precision), f, 0, true);
        case 'G':
        case 'g':
            // 1234.5 under G3 keeps 123 and, with four integer digits against a limit of three,
            // prints as 1.23E+03. G0 falls through to the shortest form.
            if (f.precision > 0) return FormatStandard(SignificantDigits(value, f.precision), f, f.precision, true);
            [[fallthrough]];
        case 'R':
        case 'r': {
            DecimalDigits d = ShortestDigits(value);
            // The larger of the two limits keeps whole numbers readable: 1e16 has a single stored
            // digit and would turn scientific if that alone were the limit.
            int maxDigits = std::max(static_cast<int>(d.digits.size()), shortestMinDigits);
            return FormatStandard(std::move(d), f, maxDigits, true);
        }
        default:
            throw FormatError(std::string("unsupported number format \"") + std::string(format) + "\"");
    }
}

}  // namespace

std::string FormatNumber(std::int64_t value, std::string_view format) {
    // Negating in unsigned arithmetic also covers the smallest int64, whose magnitude
    // 9223372036854775808 does not fit the signed type.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return FormatInteger(magnitude, value < 0, format);
}

std::string FormatNumber(std::uint64_t value, std::string_view format) { return FormatInteger(value, false, format); }

std::string FormatNumber(float value, std::string_view format) {
    // The value stays a float, so its shortest digits are those that read back as the same float.
    return FormatFloating(value, format, kFloatCustomDigits, kFloatShortestMinDigits);
}

std::string FormatNumber(double value, std::string_view format) {
    return FormatFloating(value, format, kDoubleCustomDigits, kDoubleShortestMinDigits);
}

}  // namespace engine
