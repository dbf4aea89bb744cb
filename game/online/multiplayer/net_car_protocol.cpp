/*
 * Turns car data into network values and checks what comes back. A parts list travels as one call
 * per entry: PartEntryArguments builds the values, ReadPartEntry validates them, and
 * PartsListReceiver collects entries until the last index completes the list, while ListDigest
 * gives a short fingerprint of a list. The moving state of a car is packed into bytes by
 * EncodeStream and unpacked by DecodeStream, which must agree on order and scales. Bad values are
 * marked and dropped, while a malformed message is refused whole.
 */
#include "game/online/multiplayer/net_car_protocol.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

namespace net_car {

using services::rooms::Value;

// Out-of-range levels are pulled to the nearest end: 7 becomes 4 and -1 becomes 0.
int ClampTyreSlap(std::int32_t level) { return std::clamp<std::int32_t>(level, 0, 4); }

namespace {

// Empty text passes, as an option may be unused. A leading slash or backslash is refused, and so
// is ".." wherever it stands, even inside "a..b". The lambda takes unsigned char because isalnum
// is undefined for negative values.
bool PartTextOk(const std::string& text) {
    if (text.size() > kMaxPartText) return false;
    if (!text.empty() && (text.front() == '/' || text.front() == '\\')) return false;
    if (text.find("..") != std::string::npos) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr(" _-./#(),:", c) != nullptr;
    });
}

// Matches the held type exactly and converts nothing, so an integer sent where a float belongs
// gives null and is refused.
template <class T>
const T* As(const Value& v) { return std::get_if<T>(&v); }

}  // namespace

// Nothing is returned unless all 11 values pass: length and index, five texts, then four numbers.
// On failure error says which check failed; on success it is left untouched.
std::optional<PartEntry> ReadPartEntry(const std::vector<Value>& a, std::string& error) {
    if (a.size() != 11) {
        error = "a parts-list entry has 11 values, not " + std::to_string(a.size());
        return std::nullopt;
    }
    const auto* length = As<std::int32_t>(a[0]);
    const auto* index = As<std::int32_t>(a[1]);
    if (!length || !index) {
        error = "a parts-list entry starts with its length and index";
        return std::nullopt;
    }
    // The length is bounded before PartsListReceiver sizes its buffer from it.
    if (*length < 1 || *length > kMaxPartsListLength) {
        error = "a parts list of " + std::to_string(*length) + " entries";
        return std::nullopt;
    }
    // Indices count from 0, so in a list of 3 the last is 2 and 3 is refused.
    if (*index < 0 || *index >= *length) {
        error = "entry " + std::to_string(*index) + " of a list of " + std::to_string(*length);
        return std::nullopt;
    }
    PartEntry entry{*length, *index, {}};
    RecordString* texts[] = {&entry.selection.Category, &entry.selection.SubCategory, &entry.selection.strOption1,
                             &entry.selection.strOption2, &entry.selection.strOption3};
    for (int i = 0; i < 5; ++i) {
        const auto* s = As<std::string>(a[2 + i]);
        if (!s || !PartTextOk(*s)) {
            error = "text " + std::to_string(i + 1) + " of entry " + std::to_string(*index) + " is missing or not a part name";
            return std::nullopt;
        }
        *texts[i] = *s;
    }
    float* floats[] = {&entry.selection.flOption1, &entry.selection.flOption2, &entry.selection.flOption3,
                       &entry.selection.flOption4};
    for (int i = 0; i < 4; ++i) {
        const auto* f = As<float>(a[7 + i]);
        // The finite test is needed besides the range test, because a comparison with NaN is false
        // and would let it through.
        if (!f || !std::isfinite(*f) || std::fabs(*f) > kMaxPartFloat) {
            error = "number " + std::to_string(i + 1) + " of entry " + std::to_string(*index) + " is missing or out of range";
            return std::nullopt;
        }
        *floats[i] = *f;
    }
    return entry;
}

// The order must match ReadPartEntry: texts in slots 2 to 6, numbers in slots 7 to 10. ListDigest
// hashes these same values, so a change here alters the digests too.
std::vector<Value> PartEntryArguments(int length, int index, const OwnedCarSelection& e) {
    return {length, index, e.Category.str(), e.SubCategory.str(), e.strOption1.str(), e.strOption2.str(),
            e.strOption3.str(), e.flOption1, e.flOption2, e.flOption3, e.flOption4};
}

std::string ListDigest(const std::vector<OwnedCarSelection>& list) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    auto mix = [&h](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
    };
    for (std::size_t i = 0; i < list.size(); ++i)
        for (const Value& v : PartEntryArguments(static_cast<int>(list.size()), static_cast<int>(i), list[i]))
            std::visit([&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The terminating zero is hashed along with the text, so "ab" followed by "c"
                // differs from "a" followed by "bc". Numbers are hashed as they lie in memory,
                // which makes the digest depend on byte order.
                if constexpr (std::is_same_v<T, std::string>) mix(x.data(), x.size() + 1);
                else if constexpr (!std::is_same_v<T, std::monostate>) mix(&x, sizeof x);
            }, v);
    // Eight hex digits and the terminator. An empty list mixes in nothing and gives "811c9dc5",
    // the starting value.
    char out[9];
    std::snprintf(out, sizeof out, "%08x", h);
    return out;
}

// Gives a list only on the call that carries the last index. For three entries, indices 0 and 1
// return nothing and index 2 returns all three in order. A different length starts a fresh buffer
// and drops what was collected.
std::optional<std::vector<OwnedCarSelection>> PartsListReceiver::Receive(const PartEntry& entry) {
    if (buffer_.empty() || static_cast<std::int32_t>(buffer_.size()) != entry.length)
        buffer_.assign(static_cast<std::size_t>(entry.length), std::nullopt);
    // The index is not checked here; it has to come from ReadPartEntry, which keeps it between 0
    // and length - 1.
    buffer_[static_cast<std::size_t>(entry.index)] = entry.selection;
    if (entry.index + 1 != entry.length) return std::nullopt;
    // Calls of one sender arrive in order, so a gap here means entries were
    // refused on the way: building half a car would show parts the owner never fitted.
    if (std::any_of(buffer_.begin(), buffer_.end(), [](const auto& e) { return !e.has_value(); })) return std::nullopt;
    std::vector<OwnedCarSelection> list;
    list.reserve(buffer_.size());
    for (auto& e : buffer_) list.push_back(*e);
    return list;
}

// Unwanted characters are skipped and do not count towards the limit: "GT-86!" becomes "GT-86".
// Empty input is a valid empty label, but "!!!" leaves nothing and is refused, so the caller can
// tell the two apart.
std::optional<std::string> CleanLabel(std::string_view label) {
    std::string out;
    for (unsigned char c : label) {
        if (out.size() == kMaxLabelText) break;
        if (std::isalnum(c) || c == ' ' || c == '-') out.push_back(static_cast<char>(c));
    }
    if (out.empty() && !label.empty()) return std::nullopt;
    return out;
}

namespace {

// Values travel quantised to 16 bits, little-endian, after a byte that says which
// lists follow: a car's sample is under 80 bytes, so ten a second stay well inside a
// kilobyte. The most negative (or largest unsigned) code marks a value that was
// not a finite number in range, so the receiver refuses it rather than clamping it.
constexpr std::int16_t kBadSigned = INT16_MIN;
constexpr std::uint16_t kBadUnsigned = 0xffff;
// 0.7072 lies just above 1/sqrt(2), so rounding cannot push a component out of range. A component
// of 0.5 is sent as 23167.
constexpr float kSmallestScale = 32767 / 0.7072f;  // the three smaller components lie within 1/sqrt(2)
// The largest offset maps to 32767 and its negative to -32767, which leaves -32768 free as the
// mark.
constexpr float kPositionScale = 32767 / kMaxWheelOffset;
constexpr float kRateScale = 64;    // 1/64 particle per second; 1000 fits
constexpr float kRPMScale = 2;      // half an rpm; 20000 fits

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
// A value out of range is marked as bad, not clamped. The scale times the range must not exceed
// 32767, or the conversion would overflow.
void PutSigned(std::string& out, float f, float scale, float range) {
    const bool ok = std::isfinite(f) && std::fabs(f) <= range;
    Put16(out, static_cast<std::uint16_t>(ok ? static_cast<std::int16_t>(std::lround(f * scale)) : kBadSigned));
}
// Unlike PutSigned, this clamps a finite value into range, so -5 is sent as 0; just NaN and
// infinities get the mark. A rate of 12.5 is sent as 800.
void PutUnsigned(std::string& out, float f, float scale, float max) {
    const std::uint16_t code =
        std::isfinite(f) ? static_cast<std::uint16_t>(std::lround(std::clamp(f, 0.0f, max) * scale)) : kBadUnsigned;
    Put16(out, code);
}

// Reads from the front of the view. Running short sets ok to false for good and yields 0, so
// DecodeStream can test it once at the end.
struct Reader {
    std::string_view in;
    bool ok = true;
    std::uint16_t U16() {
        if (in.size() < 2) { ok = false; return 0; }
        // The casts to unsigned char stop a byte of 0x80 or more from being sign-extended and
        // spoiling the other half.
        std::uint16_t v = static_cast<std::uint16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        in.remove_prefix(2);
        return v;
    }
    // NaN for the mark of a bad value.
    float Signed(float scale) {
        const auto v = static_cast<std::int16_t>(U16());
        return v == kBadSigned ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v) / scale;
    }
    float Unsigned(float scale) {
        const std::uint16_t v = U16();
        return v == kBadUnsigned ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v) / scale;
    }
};

bool AllFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float f) { return std::isfinite(f); });
}

// One bad rate empties the list, but reading goes on so that the values after it stay aligned.
// Clamping is still needed, since the code 65534 decodes to about 1024.
std::vector<float> Rates(Reader& r, std::size_t n) {
    std::vector<float> v;
    bool good = true;
    for (std::size_t i = 0; i < n && r.ok; ++i) {
        float f = r.Unsigned(kRateScale);
        if (!std::isfinite(f)) good = false;
        v.push_back(std::clamp(f, 0.0f, kMaxEmissionRate));
    }
    if (!good) v.clear();
    return v;
}

}  // namespace

// Writes the flag byte, the lists that are present, then the rpm, which has no flag because it is
// always sent. With four wheels and all lists this makes 1 + 25 + 24 + 8 + 4 + 2 = 64 bytes.
std::string EncodeStream(const CarStreamState& s) {
    // One byte says which lists follow; a list of the wrong length is left out
    // whole, as the receiver would refuse it.
    const bool rotations = s.wheelRotations.size() == kWheels, positions = s.wheelPositions.size() == kWheels;
    const bool smoke = s.smokeOutput.size() == 4, sparks = s.sparkOutput.size() == 2;
    std::string out;
    out.push_back(static_cast<char>((rotations ? 1 : 0) | (positions ? 2 : 0) | (smoke ? 4 : 0) | (sparks ? 8 : 0)));
    if (rotations) {
        // Smallest three: the largest component is left out (made positive,
        // as q and -q turn alike) and rebuilt from the others; one byte holds
        // the four left-out indices.
        std::uint8_t dropped = 0;
        // Collected apart because the byte of left-out indices goes first and is known only after
        // the loop.
        std::string parts;
        for (int w = 0; w < kWheels; ++w) {
            const engine::Quat& q = s.wheelRotations[static_cast<std::size_t>(w)];
            const float c[4] = {q.x, q.y, q.z, q.w};
            const float norm = std::sqrt(engine::Quat::Dot(q, q));
            // Written as a negated "in range" so that a NaN norm fails as well. Such a wheel still
            // takes its six bytes, filled with marks, which keeps the later values in place.
            if (!AllFinite({c[0], c[1], c[2], c[3]}) || !(norm > 0.5f && norm < 2.0f)) {
                for (int i = 0; i < 3; ++i) Put16(parts, static_cast<std::uint16_t>(kBadSigned));
                continue;
            }
            int big = 0;
            for (int i = 1; i < 4; ++i)
                if (std::fabs(c[i]) > std::fabs(c[big])) big = i;
            const float sign = c[big] < 0 ? -1.0f : 1.0f;
            // Two bits per wheel: leaving out component 3 of wheel 2 sets 3 << 4, or 48.
            dropped = static_cast<std::uint8_t>(dropped | (big << (2 * w)));
            for (int i = 0; i < 4; ++i)
                if (i != big) PutSigned(parts, sign * c[i] / norm, kSmallestScale, 0.7072f);
        }
        out.push_back(static_cast<char>(dropped));
        out += parts;
    }
    if (positions)
        for (const engine::Vec3& p : s.wheelPositions)
            for (float f : {p.x, p.y, p.z}) PutSigned(out, f, kPositionScale, kMaxWheelOffset);
    if (smoke)
        for (float f : s.smokeOutput) PutUnsigned(out, f, kRateScale, kMaxEmissionRate);
    if (sparks)
        for (float f : s.sparkOutput) PutUnsigned(out, f, kRateScale, kMaxEmissionRate);
    PutUnsigned(out, s.rpm, kRPMScale, kMaxRPM);
    return out;
}

// Returns nothing when the layout is wrong: no bytes, unknown flags, or too few or too many bytes.
// A bad value in a sound layout costs only its own list, which comes back empty.
std::optional<CarStreamState> DecodeStream(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const auto present = static_cast<unsigned char>(bytes[0]);
    // An unknown flag would mean a list of unknown size, after which no value could be placed.
    if (present & ~0x0fu) return std::nullopt;
    Reader r{bytes.substr(1)};
    CarStreamState s;
    if (present & 1) {
        bool good = !r.in.empty();
        const std::uint8_t dropped = good ? static_cast<std::uint8_t>(r.in[0]) : 0;
        if (good) r.in.remove_prefix(1);
        // Every wheel is read, good or not, so that the values after the list still line up.
        for (int w = 0; w < kWheels && r.ok; ++w) {
            const int big = (dropped >> (2 * w)) & 3;
            float c[4] = {0, 0, 0, 0};
            float sum = 0;
            for (int i = 0; i < 4; ++i) {
                if (i == big) continue;
                c[i] = r.Signed(kSmallestScale);
                if (!std::isfinite(c[i])) good = false;
                else sum += c[i] * c[i];
            }
            // The small excess allows for rounding. Parts of 0.5, 0.5 and 0.5 sum to 0.75, and the
            // missing one is sqrt(0.25) = 0.5.
            if (sum > 1.0001f) good = false;
            c[big] = std::sqrt(std::max(0.0f, 1 - sum));
            if (good) s.wheelRotations.push_back(engine::Quat::Normalize({c[0], c[1], c[2], c[3]}));
        }
        if (!good) s.wheelRotations.clear();
    }
    if (present & 2) {
        bool good = true;
        for (int i = 0; i < kWheels && r.ok; ++i) {
            // The braces matter: they guarantee evaluation from left to right, so x, y and z are
            // read in the order they were written.
            engine::Vec3 p{r.Signed(kPositionScale), r.Signed(kPositionScale), r.Signed(kPositionScale)};
            if (!AllFinite({p.x, p.y, p.z})) good = false;
            s.wheelPositions.push_back(p);
        }
        if (!good) s.wheelPositions.clear();
    }
    if (present & 4) s.smokeOutput = Rates(r, 4);
    if (present & 8) s.sparkOutput = Rates(r, 2);
    const float rpm = r.Unsigned(kRPMScale);
    // A bad rpm becomes 0 rather than costing the whole sample.
    s.rpm = std::isfinite(rpm) ? std::clamp(rpm, 0.0f, kMaxRPM) : 0;
    if (!r.ok || !r.in.empty()) return std::nullopt;
    return s;
}

}  // namespace net_car
