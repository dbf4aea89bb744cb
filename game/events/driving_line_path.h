#pragma once
// The driving line's path building: from the authored markers (positions,
// straight or curved, Bezier handles) to ground-hugging path samples with
// their dash values, and the chevron slots placed along them. The ground is
// asked through a callback so that the same building runs on a scene's
// physics or on a flat test ground.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Transform;
}

namespace driving_line {

struct PathGizmo {
    engine::Ref<engine::Transform> marker;   // the authored object; empty in plain data
    engine::Vec3 position;               // the marker's world position
    bool curved = true;
    float leftNode = 0.375f, rightNode = 0.375f;   // not read: the handle ratio is fixed
    engine::Vec3 leftOffset, rightOffset;  // outgoing and incoming Bezier handles
    int startIndex = 0, endIndex = 0;    // its segment's samples, end exclusive
};

struct InternalPathMarkers {
    engine::Vec3 center, left, right;
    float uvY = 0;                       // dash value
};

struct InternalChevronMarkers {
    engine::Vec3 position, up, forward;
    bool active = false;
    int poolIndex = -1;
};

struct PathRules {
    bool looping = false;
    int loopPoint = 0;                   // marker where a looping line starts over
    float resolution = 0.1f;             // path units per sample
    float roadWidth = 0.5f;
    int chevronSpacing = 100;            // samples per chevron slot
    float rayHeight = 100;               // ray start above the point
    float markerLength = 1;              // dash value advance per sample
    int skipMarkerCount = 2;             // blank runs after each dash
    bool allowLoopAround = false;
};

// A downward ray from `from` of `length`: the hit point and the ground normal, or none.
struct GroundHit {
    engine::Vec3 point, normal;
};
using GroundRay = std::function<std::optional<GroundHit>(engine::Vec3 from, float length)>;

struct BuiltPath {
    std::vector<InternalPathMarkers> samples;
    std::vector<InternalChevronMarkers> slots;
    int loopPathPoint = 0;               // first sample of the loop marker's segment
    int chevronLoop = 0;                 // slot nearest the loop marker
};

// Smooth handles for every marker from its neighbours (the chain closes).
void BuildHandles(std::vector<PathGizmo>& markers);

// Samples, slots and the loop indices; writes each marker's sample range.
BuiltPath BuildDrivingPath(std::vector<PathGizmo>& markers, const PathRules& rules, const GroundRay& ground);

// The dash rule carried from sample to sample.
struct Dash {
    float y = 0;
    int counter = 0;
    // The dash value of the next sample; advances the rule.
    float Next(float markerLength, int skipMarkerCount);
};

// An index at or past `count` brought back into 0 .. count - 1, however far past it is;
// a negative index is returned as it is.
int Wrap(int index, int count);

engine::Vec3 EvaluateCubic(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, float t);

}  // namespace driving_line
