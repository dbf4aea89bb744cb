#pragma once
// One sample of a recorded run, and the ghost file that keeps a run between
// sessions. The file is little-endian binary: "GHST", version, frame count,
// the frames, then an FNV-1a checksum of everything before it, so a cut or
// altered file is refused as a whole instead of replaying garbage.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

struct ObjectFrameData {
    engine::Vec3 position;
    engine::Quat rotation;
    engine::Vec3 velocity;         // world, m/s
    engine::Vec3 angularVelocity;
    float steering = 0;            // the driving model's steering input
    float angle = 0;
    int gear = 0;
    float rpm = 0;
    float forwardRoll = 0, sidewaysRoll = 0;
    float throttle = 0, brakes = 0, handbrake = 0;
};

struct WheelFrameData {
    std::int32_t position = 0;     // a slot kept for older files, always 0
    float x = 0, y = 0, z = 0;     // the wheel visual's local position
    engine::Quat rotation;         // its local rotation
    bool smoke = false;
    float smokeEmission = 0, smokeAlpha = 0;
    bool skid = false;
};

// Older compact wheel forms; kept as records only.
struct WheelFrameData_v5 {
    float x = 0, y = 0, smokeEmission = 0, smokeAlpha = 0;
    bool skid = false;
};
struct WheelFrameData_v8 {
    float x = 0, y = 0, smokeEmission = 0, smokeAlpha = 0;
    bool skid = false;
};

struct GhostFrameData {
    float timeSinceDelta = 0;      // seconds since the previous sample, 0 for the first
    ObjectFrameData car;
    std::array<WheelFrameData, 4> wheels{};
    float rpm = 0;
};

// A ghost file that cannot be read: missing, cut short, altered or of another version.
class GhostFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> EncodeGhost(const std::vector<GhostFrameData>& frames);
// Throws GhostFileError naming what is wrong.
std::vector<GhostFrameData> DecodeGhost(const std::vector<std::uint8_t>& bytes);

// Writes beside the target and renames, so a failed write leaves the old file whole.
void SaveGhost(const std::filesystem::path& path, const std::vector<GhostFrameData>& frames);
std::vector<GhostFrameData> LoadGhost(const std::filesystem::path& path);
