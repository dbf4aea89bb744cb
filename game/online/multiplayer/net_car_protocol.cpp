#include "game/online/multiplayer/net_car_protocol.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>

namespace net_car {

using services::rooms::Value;

int ClampTyreSlap(std::int32_t level) { return std::clamp<std::int32_t>(level, 0, 4); }

namespace {

bool PartTextOk(const std::string& text) {
    if (text.size() > kMaxPartText) return false;
    if (!text.empty() && (text.front() == '/' || text.front() == '\\')) return false;
    if (text.find("..") != std::string::npos) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr(" _-./#(),:", c) != nullptr;
    });
}

template <class T>
const T* As(const Value& v) { return std::get_if<T>(&v); }

}  // namespace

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
    if (*length < 1 || *length > kMaxPartsListLength) {
        error = "a parts list of " + std::to_string(*length) + " entries";
        return std::nullopt;
    }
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
        if (!f || !std::isfinite(*f) || std::fabs(*f) > kMaxPartFloat) {
            error = "number " + std::to_string(i + 1) + " of entry " + std::to_string(*index) + " is missing or out of range";
            return std::nullopt;
        }
        *floats[i] = *f;
    }
    return entry;
}

std::vector<Value> PartEntryArguments(int length, int index, const OwnedCarSelection& e) {
    return {length, index, e.Category.str(), e.SubCategory.str(), e.strOption1.str(), e.strOption2.str(),
            e.strOption3.str(), e.flOption1, e.flOption2, e.flOption3, e.flOption4};
}

std::optional<std::vector<OwnedCarSelection>> PartsListReceiver::Receive(const PartEntry& entry) {
    if (buffer_.empty() || static_cast<std::int32_t>(buffer_.size()) != entry.length)
        buffer_.assign(static_cast<std::size_t>(entry.length), std::nullopt);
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

// Values travel quantised to 16 bits, little-endian, each list after a count
// byte: a car's sample is under 80 bytes, so ten a second stay well inside a
// kilobyte. The most negative (or largest unsigned) code marks a value that was
// not a finite number in range, so the receiver refuses it rather than clamping it.
constexpr std::int16_t kBadSigned = INT16_MIN;
constexpr std::uint16_t kBadUnsigned = 0xffff;
constexpr float kRotationScale = 32767;
constexpr float kPositionScale = 32767 / kMaxWheelOffset;
constexpr float kRateScale = 64;    // 1/64 particle per second; 1000 fits
constexpr float kRPMScale = 2;      // half an rpm; 20000 fits

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void PutSigned(std::string& out, float f, float scale, float range) {
    const bool ok = std::isfinite(f) && std::fabs(f) <= range;
    Put16(out, static_cast<std::uint16_t>(ok ? static_cast<std::int16_t>(std::lround(f * scale)) : kBadSigned));
}
void PutUnsigned(std::string& out, float f, float scale, float max) {
    const std::uint16_t code =
        std::isfinite(f) ? static_cast<std::uint16_t>(std::lround(std::clamp(f, 0.0f, max) * scale)) : kBadUnsigned;
    Put16(out, code);
}
void PutCount(std::string& out, std::size_t n) { out.push_back(static_cast<char>(std::min<std::size_t>(n, kWheels))); }

struct Reader {
    std::string_view in;
    bool ok = true;
    std::uint16_t U16() {
        if (in.size() < 2) { ok = false; return 0; }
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
    std::size_t Count() {
        if (in.empty()) { ok = false; return 0; }
        std::size_t n = static_cast<unsigned char>(in[0]);
        in.remove_prefix(1);
        if (n > kWheels) ok = false;  // no list of the stream holds more than four
        return n;
    }
};

bool AllFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float f) { return std::isfinite(f); });
}

std::vector<float> Rates(Reader& r, std::size_t expected) {
    std::size_t n = r.Count();
    std::vector<float> v;
    bool good = n == expected;
    for (std::size_t i = 0; i < n && r.ok; ++i) {
        float f = r.Unsigned(kRateScale);
        if (!std::isfinite(f)) good = false;
        v.push_back(std::clamp(f, 0.0f, kMaxEmissionRate));
    }
    if (!good) v.clear();
    return v;
}

}  // namespace

std::string EncodeStream(const CarStreamState& s) {
    std::string out;
    PutCount(out, s.wheelRotations.size());
    for (std::size_t i = 0; i < s.wheelRotations.size() && i < kWheels; ++i)
        for (float f : {s.wheelRotations[i].x, s.wheelRotations[i].y, s.wheelRotations[i].z, s.wheelRotations[i].w})
            PutSigned(out, f, kRotationScale, 1);
    PutCount(out, s.wheelPositions.size());
    for (std::size_t i = 0; i < s.wheelPositions.size() && i < kWheels; ++i)
        for (float f : {s.wheelPositions[i].x, s.wheelPositions[i].y, s.wheelPositions[i].z})
            PutSigned(out, f, kPositionScale, kMaxWheelOffset);
    for (const auto* list : {&s.smokeOutput, &s.sparkOutput}) {
        PutCount(out, list->size());
        for (std::size_t i = 0; i < list->size() && i < kWheels; ++i)
            PutUnsigned(out, (*list)[i], kRateScale, kMaxEmissionRate);
    }
    PutUnsigned(out, s.rpm, kRPMScale, kMaxRPM);
    return out;
}

std::optional<CarStreamState> DecodeStream(std::string_view bytes) {
    Reader r{bytes};
    CarStreamState s;
    std::size_t n = r.Count();
    bool good = n == kWheels;
    for (std::size_t i = 0; i < n && r.ok; ++i) {
        engine::Quat q{r.Signed(kRotationScale), r.Signed(kRotationScale), r.Signed(kRotationScale), r.Signed(kRotationScale)};
        if (!AllFinite({q.x, q.y, q.z, q.w}) || !(engine::Quat::Dot(q, q) > 0.25f)) good = false;
        s.wheelRotations.push_back(good ? engine::Quat::Normalize(q) : engine::Quat::identity);
    }
    if (!good) s.wheelRotations.clear();
    n = r.Count();
    good = n == kWheels;
    for (std::size_t i = 0; i < n && r.ok; ++i) {
        engine::Vec3 p{r.Signed(kPositionScale), r.Signed(kPositionScale), r.Signed(kPositionScale)};
        if (!AllFinite({p.x, p.y, p.z})) good = false;
        s.wheelPositions.push_back(p);
    }
    if (!good) s.wheelPositions.clear();
    s.smokeOutput = Rates(r, 4);
    s.sparkOutput = Rates(r, 2);
    const float rpm = r.Unsigned(kRPMScale);
    s.rpm = std::isfinite(rpm) ? std::clamp(rpm, 0.0f, kMaxRPM) : 0;
    if (!r.ok || !r.in.empty()) return std::nullopt;
    return s;
}

}  // namespace net_car
