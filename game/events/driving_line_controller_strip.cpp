// The road strip of the driving line and the guide's small run-time interface.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "game/events/driving_line_controller.h"

namespace {

using engine::Vec3;

// Dash values outside this range get vertices but no triangles in AddRun, so the blank runs that
// Dash::Next marks with 0 show as gaps.
constexpr float kDashLow = 0.05f, kDashHigh = 0.95f;

// The % operator keeps the sign of a negative index: -3 % 100 is -3, and adding the count gives
// 97. The count has to be above zero.
int Modulo(int index, int count) {
    const int m = index % count;
    return m < 0 ? m + count : m;
}

}  // namespace

// Finds the sample nearest q in two passes, a coarse one over every L-th sample and a fine one
// around its winner, then rebuilds the strip from there. With no coarse sample within maxDistance,
// a line that isn't both looping and dontSkipAhead clears its strip and drops pathIndex to -1,
// which frees the next search from the old position.
void DrivingLineController::StripStep(Vec3 q) {
    const int N = static_cast<int>(pathMarkers.size());
    if (N == 0) return;
    const int L = std::max(lineSettings.lodResolution, 1);
    const DisplaySettings& ds = displaySettings;
    const bool looping = lineSettings.looping;

    int start = looping && passedLoopPoint ? lineSettings.loopPathPoint : 0;
    if (ds.dontSkipAhead && pathIndex >= 0) start = pathIndex;
    const int window = ds.maxSkipDistance > 0 ? ds.maxSkipDistance : ds.displayDistance;
    // The window counts strides of L samples: with pathIndex 20, a window of 5 and L at 4, the
    // search ends at sample 40, or at the last sample if that comes first.
    const int last = ds.dontSkipAhead ? std::min(N - 1, pathIndex + window * L) : N - 1;
    int result = -1;
    float best = std::numeric_limits<float>::max();
    for (int s = std::max(start, 0); s <= last; s += L) {
        const float d = (pathMarkers[s].center - q).magnitude();
        if (d <= ds.maxDistance && d <= best) best = d, result = s;
    }
    if (ds.dontSkipAhead && looping) {
        if (result >= N - 1) result = lineSettings.loopPathPoint;
        if (result < 0 || result < pathIndex) return;
    }
    if (result < 0) {
        pathIndex = -1;
        ClearStrip();
        return;
    }
    int i = result;
    best = std::numeric_limits<float>::max();
    // The nearest sample can lie between two strides, so the neighbours are tried too, across
    // either end: with L at 4, N at 100 and a winner of 0, these are samples 96 to 99 and 0 to 3.
    for (int j = result - L; j < result + L; ++j) {
        const int w = Modulo(j, N);
        const float d = (pathMarkers[w].center - q).sqrMagnitude();
        if (d <= best) best = d, i = w;
    }
    if (looping) {
        if (i > lineSettings.loopPathPoint) passedLoopPoint = true;
    } else if (roundComplete && i < pathIndex) {
        // roundComplete means AddRun has already run off the end of an open line, so a nearest
        // sample behind pathIndex is a jump back and the strip ends here.
        stopUpdatingMesh = true;
        ClearStrip();
        return;
    }
    pathIndex = i;
    // Once set, this makes AddRun end an open strip at the last sample instead of wrapping it to
    // the start. With N at 100, an index from 1 to 79 sets it.
    if (!looping && i > 0 && i < 0.8f * static_cast<float>(N)) blockHomeLoop = true;
    BuildStrip(i);
}

void DrivingLineController::BuildStrip(int from) {
    vertices.clear();
    tris.clear();
    uvs.clear();
    int counter = 0;
    const int L = std::max(lineSettings.lodResolution, 1);
    // From sample 100, with L at 4, highLodDrawDistance at 10 and displayDistance at 25, the near
    // run takes 100 to 139 one by one and the far run takes 140, 144 and so on to 196.
    const int nearEnd = from + lineSettings.highLodDrawDistance * L;
    AddRun(from, nearEnd, 1, counter);
    AddRun(nearEnd, nearEnd + (displaySettings.displayDistance - lineSettings.highLodDrawDistance) * L, L, counter);
    if (!roadMesh) return;
    // A pair whose partner never came (the end of a line) leaves indices past the last vertex: dropped.
    std::vector<std::uint32_t> indices;
    indices.reserve(tris.size());
    const int count = static_cast<int>(vertices.size());
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
        if (tris[t] < count && tris[t + 1] < count && tris[t + 2] < count)
            for (std::size_t c = 0; c < 3; ++c) indices.push_back(static_cast<std::uint32_t>(tris[t + c]));
    roadMesh->Clear();
    roadMesh->SetVertices(vertices);
    roadMesh->SetUVs(0, uvs);
    roadMesh->SetTriangles(std::move(indices));
    roadMesh->RecalculateBounds();
    meshRendered = true;
}

// Each usable sample adds two vertices, and a quad ties the pair at counter to the pair after it.
// Sharing counter closes the seam between runs: after a near run of three samples it rests at 4,
// so the first far sample adds vertices 6 and 7 and the quad over 4, 5, 6 and 7. The line must
// have samples, which StripStep checks first.
void DrivingLineController::AddRun(int start, int end, int step, int& counter) {
    const int N = static_cast<int>(pathMarkers.size());
    const bool looping = lineSettings.looping;
    const int loopAt = std::clamp(lineSettings.loopPathPoint, 0, N - 1);
    // Past the end a looping strip runs on from its loop sample and an open one from its
    // start, as many rounds on as needed: a long look-ahead on a short line wraps more than once.
    auto sampleAt = [&](int s) -> int {
        if (s < N) return s;
        // With N at 100 and loopAt at 40, sample 165 becomes 40 + 65 % 60 = 45. The clamp on
        // loopAt keeps the divisor at 1 or more.
        if (looping) return loopAt + (s - N) % (N - loopAt);
        return blockHomeLoop ? -1 : s % N;
    };
    for (int s = start; s < end; s += step) {
        int index = sampleAt(s);
        const int next = sampleAt(s + 1);
        if (index < 0 || next < 0) {
            roundComplete = true;
            continue;
        }
        if (looping && passedLoopPoint) index = std::max(index, loopAt);
        const auto& sample = pathMarkers[index];
        Vec3 d = pathMarkers[next].center - sample.center;
        // Two samples on one spot give no direction; zero then puts both vertices of the pair on
        // the same point.
        d = d.magnitude() < 0.00001f ? Vec3::zero : d.normalized();
        const Vec3 side{d.z, d.y, -d.x};
        const Vec3 lift = Vec3::up * displaySettings.heightOffset;
        const Vec3 half = side * (lineSettings.roadWidth / 2);
        vertices.push_back(sample.center + half - offset + lift);
        vertices.push_back(sample.center - half - offset + lift);
        uvs.emplace_back(0.0f, sample.uvY);
        uvs.emplace_back(1.0f, sample.uvY);
        if (s >= end - 1 || (!looping && next >= N - 1)) continue;   // the next run joins this pair
        if (sample.uvY >= kDashLow && sample.uvY <= kDashHigh)
            tris.insert(tris.end(), {counter, counter + 1, counter + 2, counter + 3, counter + 2, counter + 1});
        counter += 2;
    }
}

// Emptying the triangles hides the strip, and meshRendered keeps repeated calls from touching the
// mesh again.
void DrivingLineController::ClearStrip() {
    if (meshRendered && roadMesh) roadMesh->SetTriangles({});
    meshRendered = false;
}

// ---- run-time interface ----

void DrivingLineController::Reset() {
    lastGoodIndex = maxPathIndexReached = pathIndex = 0;
    forceReset = true;
    roundComplete = false;
    stopUpdatingMesh = false;
}

void DrivingLineController::ResetPath() { lastGoodIndex = maxPathIndexReached = pathIndex = 0; }

void DrivingLineController::HideChevrons() {
    stopUpdatingMesh = true;
    // Slots and pool entries are released together, so no slot keeps the index of an entry marked
    // free. An entry whose object is gone is freed as well.
    for (auto& slot : chevronMarkers) slot.poolIndex = -1;
    for (ChevronPoolEntry& entry : markers) {
        entry.isBusy = entry.isActive = false;
        if (engine::GameObject* go = entry.object.Get()) go->SetActive(false);
    }
}

bool DrivingLineController::HasReachedEnd(int chevronIndex) const {
    engine::Log::Info("Has reached end: " + std::to_string(maxPathIndexReached) + ", " + std::to_string(chevronIndex));
    return maxPathIndexReached >= chevronIndex;
}

std::pair<Vec3, engine::Quat> DrivingLineController::FindResetPosition() const {
    const int S = static_cast<int>(chevronMarkers.size());
    if (S == 0) return {transform().position(), transform().rotation()};
    const int m = std::clamp(maxPathIndexReached, 0, S - 1);
    const Vec3 at = chevronMarkers[m].position;
    if (S == 1) return {at, transform().rotation()};
    // The last slot has no successor, so it looks along the step that led to it: with five slots
    // and an index of 9, m is 4 and the view runs from slot 3 to slot 4.
    const Vec3 look = m == S - 1 ? at - chevronMarkers[m - 1].position : chevronMarkers[m + 1].position - at;
    return {at, engine::Quat::LookRotation(look)};
}

// Both stored distances are squared, so 10 units read as 100. Ties go to the later slot, and with
// no slots the distances keep their former values.
int DrivingLineController::GetClosestMarker(Vec3 p) {
    const int S = static_cast<int>(chevronMarkers.size());
    closestMarkerIndex = -1;
    if (S == 0) return -1;
    float best = std::numeric_limits<float>::max();
    for (int s = 0; s < S; ++s) {
        const float d = (chevronMarkers[s].position - p).sqrMagnitude();
        if (d <= best) best = d, closestMarkerIndex = s;
    }
    maxMarkerDistance = best;
    checkMarkerDistance = (chevronMarkers[S - 1].position - p).sqrMagnitude();
    return closestMarkerIndex;
}
