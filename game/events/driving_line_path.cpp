/*
 * Turns authored markers into evenly stepped samples and then places chevron slots along those
 * samples. BuildDrivingPath walks the markers in order, and each segment appends its samples to
 * one shared list, so the marker ranges and the loop index are positions in that list. Curved
 * segments read the Bezier offsets stored in the markers, so these have to be set beforehand, as
 * BuildHandles does. One Dash runs through the whole build, which lets the dash pattern continue
 * across markers. Slots come last because they need the finished samples, and their directions
 * need the finished slots.
 */
#include "game/events/driving_line_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace driving_line {
namespace {

constexpr float kHandleRatio = 0.375f;
constexpr float kRayLength = 500;

engine::Vec3 Quadratic(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, float t) {
    return engine::Vec3::LerpUnclamped(engine::Vec3::LerpUnclamped(a, b, t), engine::Vec3::LerpUnclamped(b, c, t), t);
}

// Without a ground callback, or when the ray hits nothing, the point keeps its own height.
engine::Vec3 OnGround(engine::Vec3 p, float height, const GroundRay& ground) {
    if (!ground) return p;
    const std::optional<GroundHit> hit = ground(p + engine::Vec3::up * height, kRayLength);
    return hit ? hit->point : p;
}

}  // namespace

// y climbs by markerLength per call, and a new run starts once it reaches 1; the run with counter
// 0 returns y and the others return 0. With a markerLength of 0.25 and two skipped runs, the
// values are 0, 0.25, 0.5, 0.75, then eight zeros, then the dash again. A markerLength of zero
// would never finish a run.
float Dash::Next(float markerLength, int skipMarkerCount) {
    if (y >= 1) {
        counter = counter + 1 > skipMarkerCount ? 0 : counter + 1;
        y = 0;
    }
    const float value = counter == 0 ? y : 0;
    y += markerLength;
    return value;
}

// The test on count also keeps % from dividing by zero.
int Wrap(int index, int count) {
    if (count <= 0 || index < count) return index;
    return index % count;
}

// Blends two quadratic curves over a, b, c and b, c, d. Clamping t pins the ends to exactly a and
// d.
engine::Vec3 EvaluateCubic(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return engine::Vec3::LerpUnclamped(Quadratic(a, b, c, t), Quadratic(b, c, d, t), t);
}

void BuildHandles(std::vector<PathGizmo>& markers) {
    const int n = static_cast<int>(markers.size());
    for (int i = 0; i < n; ++i) {
        const engine::Vec3 cur = markers[i].position;
        const engine::Vec3 prev = markers[(i + n - 1) % n].position;
        const engine::Vec3 next = markers[(i + 1) % n].position;
        // t points back along the line, hence the minus sign on the outgoing handle. For markers
        // at x = 0, 10 and 30, the middle one gets t = (-1, 0, 0), a leftOffset of 7.5 forward and
        // a rightOffset of 3.75 back.
        const engine::Vec3 t = ((prev - cur).normalized() - (next - cur).normalized()).normalized();
        markers[i].leftOffset = t * (-kHandleRatio * (next - cur).magnitude());
        markers[i].rightOffset = t * (kHandleRatio * (prev - cur).magnitude());
    }
}

BuiltPath BuildDrivingPath(std::vector<PathGizmo>& markers, const PathRules& rules, const GroundRay& ground) {
    BuiltPath out;
    Dash dash;
    const int count = static_cast<int>(markers.size());
    for (int i = 0; i < count; ++i) {
        PathGizmo& m = markers[i];
        // Read before this segment adds anything, so the size is the index of its first sample.
        if (i == rules.loopPoint) out.loopPathPoint = static_cast<int>(out.samples.size());
        const bool last = i == count - 1;
        if (last && !rules.looping) break;
        // The closing segment of a loop runs straight, whatever its marker says.
        const int nextIndex = last ? std::clamp(rules.loopPoint, 0, count - 1) : i + 1;
        const PathGizmo& next = markers[nextIndex];
        if (last) m.curved = false;
        const engine::Vec3 span = next.position - m.position;
        // Rounding up keeps straight steps within the resolution: a span of 10 at 0.3 gives 34
        // samples. Curves use the straight span too, so their steps can be longer. Coincident
        // markers or a resolution of zero give no samples and an empty range.
        const int n = rules.resolution > 0 ? static_cast<int>(std::ceil(span.magnitude() / rules.resolution)) : 0;
        m.startIndex = static_cast<int>(out.samples.size());
        // k stops short of n because the next segment starts on that marker; including it would
        // double the sample.
        for (int k = 0; k < n; ++k) {
            engine::Vec3 a, d;
            if (m.curved) {
                const auto at = [&](float t) {
                    return EvaluateCubic(m.position, m.position + m.leftOffset, next.position + next.rightOffset,
                                         next.position, t);
                };
                a = at(static_cast<float>(k) / n);
                d = (at(static_cast<float>(k + 1) / n) - a).normalized();
            } else {
                a = m.position + span * (static_cast<float>(k) / n);
                d = span.normalized();
            }
            const engine::Vec3 side{d.z, d.y, -d.x};
            InternalPathMarkers s;
            s.uvY = dash.Next(rules.markerLength, rules.skipMarkerCount);
            s.center = OnGround(a, rules.rayHeight, ground);
            // On a miss the edge falls back to the centre-line point a, not to the offset point p.
            const auto edge = [&](engine::Vec3 p) {
                if (!ground) return a;
                const std::optional<GroundHit> hit = ground(p + engine::Vec3::up * rules.rayHeight, kRayLength);
                return hit ? hit->point : a;
            };
            s.left = edge(a + side * (rules.roadWidth / 2));
            s.right = edge(a - side * (rules.roadWidth / 2));
            out.samples.push_back(s);
        }
        m.endIndex = static_cast<int>(out.samples.size());
    }

    if (rules.chevronSpacing > 0)
        for (std::size_t k = static_cast<std::size_t>(rules.chevronSpacing); k <= out.samples.size();
             k += static_cast<std::size_t>(rules.chevronSpacing)) {
            // With a spacing of 100 and 250 samples, the slots sit on samples 99 and 199, and the
            // remaining 50 get none.
            InternalChevronMarkers slot;
            slot.position = out.samples[k - 1].center;
            const std::optional<GroundHit> hit =
                ground ? ground(slot.position + engine::Vec3::up, kRayLength) : std::nullopt;
            slot.up = hit ? hit->normal : engine::Vec3::up;
            out.slots.push_back(slot);
        }
    const int slots = static_cast<int>(out.slots.size());
    if (rules.looping && count > 0 && slots > 0) {
        const engine::Vec3 loop = markers[std::clamp(rules.loopPoint, 0, count - 1)].position;
        float best = std::numeric_limits<float>::max();
        for (int s = 0; s < slots; ++s) {
            const float dist = (out.slots[s].position - loop).magnitude();
            if (dist < best) best = dist, out.chevronLoop = s;   // ties keep the earlier slot
        }
    }
    for (int s = 0; s + 1 < slots; ++s)
        out.slots[s].forward = (out.slots[s + 1].position - out.slots[s].position).normalized();
    if (slots > 1)
        out.slots[slots - 1].forward =
            rules.allowLoopAround ? (out.slots[out.chevronLoop].position - out.slots[slots - 1].position).normalized()
                                  : (out.slots[slots - 1].position - out.slots[slots - 2].position).normalized();
    return out;
}

}  // namespace driving_line
