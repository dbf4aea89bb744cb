/*
 * Turns per-frame inputs into blends, angles, list indices and nearest points without keeping
 * state; what must last between frames, such as the tilt and its velocity, lives in the caller's
 * variables. The rail projection builds on the segment one, and the camera roll on the target
 * roll.
 */
#include "game/camera/camera_math.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace camera {

namespace {
constexpr float kFollowRate = 5;  // per second
}

float FollowBlend(float dt) {
    // Written as a negation so that NaN gives 0 too.
    if (!(dt > 0)) return 0;
    return engine::Mathf::Clamp01(1 - engine::Mathf::Exp(-kFollowRate * dt));
}

// From 350 towards 10 with t = 0.5 this gives 360; the result is not wrapped.
float TurnTowards(float yaw, float want, float t) { return yaw + engine::Mathf::DeltaAngle(yaw, want) * t; }

float TiltTargetRoll(float a) {
    const float s = a <= 0 ? 1.0f : -1.0f;
    // Blends the square with the plain size, softening small tilts: 0.5 gives -(0.25 + 0.25 * 0.6)
    // = -0.4.
    return s * (a * a + (std::fabs(a) - a * a) * 0.6f);
}

void TiltRoll(engine::Transform& camera, float& hortilt, float& hortiltVel, float sideways, float dt) {
    if (!(dt > 0)) return;
    hortilt = engine::Mathf::SmoothDamp(hortilt, TiltTargetRoll(sideways), hortiltVel, 0.2f,
                                        engine::Mathf::Infinity, dt);
    // Adds to the present rotation, so the caller must set that afresh each frame or the roll
    // builds up.
    camera.Rotate(engine::Vec3::forward, hortilt * 75, engine::Space::Self);
}

int NextIndex(int current, int count) {
    if (count <= 0) return 0;
    return current >= count - 1 || current < -1 ? 0 : current + 1;
}

std::optional<int> IndexBeforeLastPhotoEntry(const std::vector<CameraPositions>& entries) {
    // A photo entry at 0 yields -1, which NextIndex turns into 0.
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
        if (entries[static_cast<std::size_t>(i)].cameraType == CameraTypes::photomode) return i - 1;
    return std::nullopt;
}

engine::Vec3 ProjectOnSegment(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 d = b - a;
    const float length = d.magnitude();
    // A zero direction makes s zero, so a is returned without dividing by zero.
    const engine::Vec3 u = length > 0.00001f ? d / length : engine::Vec3{};
    const float s = engine::Vec3::Dot(p - a, u);
    if (s < 0) return a;
    if (s * s > length * length) return b;
    return a + u * s;
}

engine::Vec3 ProjectOnRail(const std::vector<engine::Vec3>& nodes, engine::Vec3 p) {
    if (nodes.empty()) return p;
    if (nodes.size() == 1) return nodes[0];
    std::size_t k = 0;
    float best = (nodes[0] - p).sqrMagnitude();
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const float d = (nodes[i] - p).sqrMagnitude();
        if (d < best) {
            best = d;
            k = i;
        }
    }
    // An end node has only one segment to try.
    if (k == 0) return ProjectOnSegment(p, nodes[0], nodes[1]);
    if (k == nodes.size() - 1) return ProjectOnSegment(p, nodes[k], nodes[k - 1]);
    const engine::Vec3 before = ProjectOnSegment(p, nodes[k - 1], nodes[k]);
    const engine::Vec3 after = ProjectOnSegment(p, nodes[k + 1], nodes[k]);
    return (after - p).sqrMagnitude() < (before - p).sqrMagnitude() ? after : before;
}

int DronePathFor(engine::Vec3 v) {
    if (v.z > -1 && v.z < 1) return 0;
    if (v.x > 3) return 1;
    if (v.x < -3) return 2;
    return 3;
}

float ClampAngle(float angle, float min, float max) {
    // One turn only: 800 becomes 440 and is then clamped.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return engine::Mathf::Clamp(angle, min, max);
}

}  // namespace camera
