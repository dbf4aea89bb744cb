#pragma once
// The arithmetic of the cameras, apart from their components so that each rule
// reads (and is tested) on its own.

#include <optional>
#include <vector>

#include "engine/math/vec.h"
#include "game/camera/camera_types.h"

namespace engine {
class Transform;
}

namespace camera {

// The follow camera closes this fraction of its gap to the wanted yaw and
// height in a frame of `dt`. Exponential, so that a second of frames closes the
// same share at any frame rate.
float FollowBlend(float dt);
// Yaw turned by the fraction t of the short way towards `want` (degrees).
float TurnTowards(float yaw, float want, float t);

// Device-tilt roll the camera leans to, from the sideways acceleration (g).
float TiltTargetRoll(float sideways);

// Leans `camera` by the device tilt: `hortilt` follows the target roll of
// `sideways` (critically damped, 0.2 s), then the camera rolls about its own
// forward axis by hortilt x 75 degrees. A paused frame (dt 0) leaves it as it was.
void TiltRoll(engine::Transform& camera, float& hortilt, float& hortiltVel, float sideways, float dt);

// Index after `current` in a list of `count`, wrapping to 0 past the end
// (also from -1 or from an index past the end).
int NextIndex(int current, int count);
// Index to set before a switch so that it lands on the last photo-mode entry;
// none when the list has no photo-mode entry.
std::optional<int> IndexBeforeLastPhotoEntry(const std::vector<CameraPositions>& entries);

// The point of the segment a-b nearest to p; a for a segment of no length.
engine::Vec3 ProjectOnSegment(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b);
// The rail point used for p: nearest node, then the nearer of its segments.
// A rail of one node is that node; of none, p itself.
engine::Vec3 ProjectOnRail(const std::vector<engine::Vec3>& nodes, engine::Vec3 p);

// Drone path from the car's velocity in its own axes (x right, z forward):
// 0 standing or sliding, 1 sliding right, 2 sliding left, 3 driving on.
int DronePathFor(engine::Vec3 localVelocity);

// Angle wrapped once into [-360, 360], then clamped.
float ClampAngle(float angle, float min, float max);

}  // namespace camera
