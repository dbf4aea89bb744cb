#pragma once
// What a car's owner sends about it, and the checks a receiver makes before
// any of it touches the car: every value comes from another player's device.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "game/profile/save_records.h"
#include "services/rooms/room_protocol.h"

namespace net_car {

inline constexpr int kMaxPartsListLength = 64;     // an authored car carries a few dozen entries
inline constexpr std::size_t kMaxPartText = 64;    // category, sub-category and option texts
inline constexpr float kMaxPartFloat = 1e6f;       // colours, sizes and offsets sit far inside this
inline constexpr std::size_t kMaxLabelText = 16;   // number-plate text
inline constexpr float kMaxEmissionRate = 1000;    // particles per second
inline constexpr float kMaxRPM = 20000;
inline constexpr float kMaxWheelOffset = 5;        // metres from the wheel's parent
inline constexpr int kWheels = 4;

// The tyre-slap level a receiver shows for a level sent.
int ClampTyreSlap(std::int32_t level);

// One "DoCustomisation" call, checked.
struct PartEntry {
    std::int32_t length = 0;
    std::int32_t index = 0;
    OwnedCarSelection selection;
};
// Null, with the reason in `error`, unless the arguments are exactly (int, int,
// five texts, four floats) with a length of 1 to kMaxPartsListLength, an index
// inside it, texts of letters, digits and " _-./#" (no "..", no leading "/")
// and finite floats within kMaxPartFloat.
std::optional<PartEntry> ReadPartEntry(const std::vector<services::rooms::Value>& arguments, std::string& error);
std::vector<services::rooms::Value> PartEntryArguments(int length, int index, const OwnedCarSelection& entry);

// A short fingerprint of what a parts list sends (eight hex digits), for the
// logs of both ends to show that a copy was built from the owner's list.
std::string ListDigest(const std::vector<OwnedCarSelection>& list);

// The receive buffer of the parts list: entries land at their index; the list
// is handed out once its last index has come and every slot was filled.
class PartsListReceiver {
public:
    // The whole list when this entry completed it.
    std::optional<std::vector<OwnedCarSelection>> Receive(const PartEntry& entry);
    const std::vector<std::optional<OwnedCarSelection>>& buffer() const { return buffer_; }

private:
    std::vector<std::optional<OwnedCarSelection>> buffer_;
};

// Plate text as shown: at most kMaxLabelText letters, digits, spaces and dashes.
std::optional<std::string> CleanLabel(std::string_view label);

// The five streamed values.
struct CarStreamState {
    std::vector<engine::Quat> wheelRotations;
    std::vector<engine::Vec3> wheelPositions;
    std::vector<float> smokeOutput;   // FL, FR, RL, RR
    std::vector<float> sparkOutput;   // RL, RR
    float rpm = 0;
};

std::string EncodeStream(const CarStreamState& state);
// Null for a sample that does not decode exactly. Lists of the wrong length or
// with non-finite values come back empty (the receiver then leaves that part
// alone); rates and rpm are clamped to their ranges; quaternions normalised.
std::optional<CarStreamState> DecodeStream(std::string_view bytes);

}  // namespace net_car
