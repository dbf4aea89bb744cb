/*
 * Runs the driving line frame by frame. Start builds a missing path, then prepares either the
 * chevron pool or an empty strip mesh. Update takes the driven car from GameStatus and hands its
 * position to ChevronStep or StripStep. ChevronStep finds the slot for the car, marks the run of
 * active slots and stores progress in pathIndex, lastGoodIndex and maxPathIndexReached;
 * RenderChevrons then binds active slots to free pool entries, and LateUpdate fades the entries on
 * show.
 */
#include "game/events/driving_line_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/game_status.h"

namespace {

using driving_line::Wrap;
using engine::Vec3;

// Widest angle between the car's heading and a slot's at which a hidden line is taken up again.
constexpr float kMaxHeadingDegrees = 90;
const Vec3 kPoolScale{2.5f, 3, 2};

// Brings any index into 0 .. count - 1 (negative ones too); count must be positive.
int Modulo(int index, int count) {
    // The remainder keeps the sign of index in C++: -3 % 10 is -3, which becomes 7.
    const int m = index % count;
    return m < 0 ? m + count : m;
}

// Angle in degrees. A vector too short to have a direction gives 0, which counts as aligned. The
// clamp keeps rounding from pushing the cosine past 1, where acos returns NaN.
float Angle(Vec3 a, Vec3 b) {
    const float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return std::acos(std::clamp(Vec3::Dot(a, b) / (la * lb), -1.0f, 1.0f)) * 57.29578f;
}

}  // namespace

// ---- start and frame ----

void DrivingLineController::Start() {
    // Squared once so that ChevronStep compares distances without a square root. ChevronStep reads
    // this value and not maxDistance, so a later change to the setting needs this line again.
    maxSquaredDistance = displaySettings.maxDistance * displaySettings.maxDistance;
    if (!gameStatus) gameStatus = engine::FindObjectOfType<GameStatus>();
    // The built path is the guide's input; a line authored only as markers is built here once.
    if (pathMarkers.empty() && transform().childCount() > 0) RefreshMarkerList();
    if (useTemplateMarkers) {
        SetUpPool();
    } else {
        offset = transform().position();
        vertices.clear();
        tris.clear();
        uvs.clear();
        roadMesh = std::make_shared<engine::Mesh>("DrivingLineStrip");
        roadMesh->MarkDynamic();
        if (auto* filter = GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(roadMesh);
    }
    if (GameStatus* status = gameStatus.Get()) status->drivingLineController = this;
    // The plain limits are kept beside their squares so that LateUpdate can tell when the settings
    // have changed.
    originMaxFade = displaySettings.maxCameraDistance;
    originMinFade = displaySettings.minCameraDistance;
    maxFadeDistance = originMaxFade * originMaxFade;
    minFadeDistance = originMinFade * originMinFade;
    if (GameStatus* status = gameStatus.Get())
        if (VehicleController* driven = status->CarController.Get()) player = &driven->transform();
    hasLoadedStartup = true;
}

void DrivingLineController::SetUpPool() {
    // A poolIndex points into markers, which is rebuilt below, so old bindings are dropped first.
    for (auto& slot : chevronMarkers) slot.poolIndex = -1;
    engine::GameObject* pool = engine::GameObject::Create("ObjectPool");
    pool->transform().SetParent(&transform(), false);
    const engine::GameObject* source = lineMarkerTemplate.empty() ? nullptr : engine::Resources::Load(lineMarkerTemplate);
    if (!source && !lineMarkerTemplate.empty())
        engine::Log::Error("Driving line \"" + gameObject().name + "\": no chevron template \"" + lineMarkerTemplate + "\"");
    // With 15 chevrons the pool has 30 entries. A looping run marks up to 20 slots, five behind
    // the car's slot and 15 from it on, which leaves some to spare while old bindings are being
    // released.
    const int count = 2 * std::max(displaySettings.chevonDisplayCount, 0);
    markers.clear();
    markers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        engine::GameObject* chevron =
            source ? engine::Instantiate(source, &pool->transform()) : engine::GameObject::Create("Chevron");
        if (!source) chevron->transform().SetParent(&pool->transform(), false);
        chevron->transform().SetLocalScale(kPoolScale);
        chevron->SetActive(false);
        ChevronPoolEntry entry;
        entry.object = chevron;
        if (auto* renderer = chevron->GetComponent<engine::MeshRenderer>()) {
            entry.renderer = renderer;
            std::shared_ptr<engine::Material> base =
                chevronMaterial.empty() ? renderer->GetSharedMaterial()
                                        : engine::RenderSystem::Get().materials().Find(chevronMaterial);
            if (base) {
                // Each entry owns a copy because LateUpdate sets the opacity per chevron; with one
                // shared material they would all fade together.
                entry.material = engine::Material::Instantiate(*base);
                if (!chevronMaterial.empty()) {
                    entry.material->SetColor("_MainColor", displaySettings.chevronColor);
                    entry.material->SetFloat("_Opacity", displaySettings.maxOpacity);
                }
                renderer->SetSharedMaterial(entry.material);
            }
        }
        markers.push_back(std::move(entry));
    }
}

void DrivingLineController::Update() {
    // Tested before stopUpdatingMesh, since a requested reset also lifts the stop; the same frame
    // then goes on to a normal step.
    if (forceReset) {
        pathIndex = 0;
        stopUpdatingMesh = false;
        forceReset = false;
    } else if (stopUpdatingMesh) {
        return;
    }
    GameStatus* status = gameStatus.Get();
    VehicleController* driven = status ? status->CarController.Get() : nullptr;
    // The car's position when it is first picked up is the reference for the starting line test
    // below.
    if (!car && driven) {
        car = &driven->transform();
        startPosition = driven->transform().position();
    }
    engine::Transform* followed = car.Get();
    if (!driven || !followed) return;
    if (status->disableDrivingLines) {
        if (!useTemplateMarkers) ClearStrip();
        return;
    }
    bool onStartingLine = false;
    // One-way within this method: once the car has been 10 units away, driving back does not put
    // it on the starting line again.
    if (!movedFromStartingLine) {
        if ((followed->position() - startPosition).magnitude() < kStartingLineDistance)
            onStartingLine = true;
        else
            movedFromStartingLine = true;
    }
    if (useTemplateMarkers)
        ChevronStep(followed->position(), followed->forward(), onStartingLine, engine::Time::deltaTime());
    else
        StripStep(followed->position() + followed->forward() * displaySettings.startDistance);
}

// ---- chevrons ----

void DrivingLineController::ChevronStep(Vec3 position, Vec3 forward, bool onStartingLine, float dt) {
    const int S = static_cast<int>(chevronMarkers.size());
    if (S == 0) return;
    const DisplaySettings& ds = displaySettings;
    // Both settings together hold the driver to the line: it is then not hidden for being off it,
    // and progress moves on only within a window.
    const bool progressRule = ds.dontSkipAhead && ds.enforceDrivingLine;

    // Picks the slots to search: the first chevronLoop slots when there is no current index and
    // the line is not enforced, a window from pathIndex on with dontSkipAhead, or else the whole
    // line.
    int start = 0, visits = S;
    bool earlyStop = false;
    if (pathIndex == -1 && !ds.enforceDrivingLine) {
        visits = lineSettings.chevronLoop;
    } else if (ds.dontSkipAhead) {
        start = pathIndex;
        visits = ds.chevronMaxSkipCount;
        earlyStop = true;
    }
    int candidate = -1;
    float best = std::numeric_limits<float>::max();
    for (int v = 0; v < visits; ++v) {
        const int index = start + v;
        // With the defaults ten slots are visited and this limit of 15 ahead is not reached; it
        // cuts the window once chevronMaxSkipCount is more than one above chevonDisplayCount.
        if (earlyStop && index > pathIndex + ds.chevonDisplayCount) break;
        const int w = Wrap(index, S);
        if (w < 0) continue;
        const float d = (chevronMarkers[w].position - position).sqrMagnitude();
        // On equal distances the slot visited later wins.
        if (d <= maxSquaredDistance && d <= best) best = d, candidate = w;
    }
    // Once the line has been hidden, the whole of it is searched from the last good slot on. The
    // heading test keeps the car from joining a stretch that runs the other way, such as the far
    // side of a hairpin.
    if (candidate < 0 && reaquireLine) {
        best = std::numeric_limits<float>::max();
        for (int v = 0; v < S; ++v) {
            const int w = Wrap(std::max(lastGoodIndex, 0) + v, S);
            const float d = (chevronMarkers[w].position - position).sqrMagnitude();
            if (d <= maxSquaredDistance && Angle(chevronMarkers[w].forward, forward) <= kMaxHeadingDegrees && d <= best)
                best = d, candidate = w;
        }
    }
    bool forced = false;
    if (candidate < 0) {
        if (!progressRule) {
            if (showMarkerLine) {
                // A short excursion leaves the chevrons standing; at 0.02 s a frame they go after
                // about 150 frames, and any candidate before that sets the time back to 0.
                timeOffMarker += dt;
                if (timeOffMarker >= kOffLineSeconds) {
                    for (auto& slot : chevronMarkers) slot.active = false;
                    // Freed as well as hidden, so that the slots taken up again find entries.
                    for (auto& slot : chevronMarkers) slot.poolIndex = -1;
                    for (ChevronPoolEntry& entry : markers) {
                        entry.isActive = entry.isBusy = false;
                        if (engine::GameObject* go = entry.object.Get()) go->SetActive(false);
                    }
                    showMarkerLine = false;
                    reaquireLine = true;
                }
            }
            return;
        }
        // The step goes on without a candidate so that the run can be shown from the progress
        // already made.
        forced = true;
    }

    showMarkerLine = true;
    reaquireLine = false;
    timeOffMarker = 0;
    for (auto& slot : chevronMarkers) slot.active = false;
    int k = forced ? (onStartingLine ? 0 : -1) : candidate;
    // With progress at slot 12 of 40, a car off the line has k = -1, which is raised to 12, so the
    // chevrons wait there. At the last slot nothing is raised, so that a new round can begin at a
    // low index.
    if (progressRule && maxPathIndexReached < S - 1 && k < maxPathIndexReached) k = maxPathIndexReached;

    // A single slot is left out of a looping run, as the remainder by S - 1 would divide by zero.
    if (lineSettings.looping) {
        // Slot S - 1 sits on the seam with slot 0 and is never shown; the run wraps over it.
        if (S >= 2)
            for (int j = k - 5; j <= k + ds.chevonDisplayCount - 1; ++j) {
                // With 100 slots, j = -3 gives slot 97, j = 99 and j = -1 both give slot 0, and j
                // = 109 gives slot 10.
                int index = j < 0 ? Modulo(j, S) : j;   // behind the start: counted back from the end
                if (index >= S - 1) index %= S - 1;     // past the seam, however many rounds on
                chevronMarkers[index].active = true;
            }
    } else {
        // An open line is cut off at its ends: k = 10 shows slots 8 to 22, and k = 1 shows 0 to
        // 14.
        const int from = std::max(k - 2, 0);
        for (int j = from; j < from + ds.chevonDisplayCount && j < S; ++j) chevronMarkers[j].active = true;
    }

    // Runs after the slots were marked, so it can move the progress but not the run chosen for
    // this frame. With maxDistanceFromLine at 5, slots 10 or more away do not count.
    if (ds.controlScoreRatioByDistance) {
        int nearest = -1;
        float nearestDistance = 2 * ds.maxDistanceFromLine;
        for (int v = 0; v < ds.chevronMaxSkipCount; ++v) {
            // A negative result from Wrap counts as slot 0 here, while the candidate search skips
            // it.
            const int w = std::max(Wrap(maxPathIndexReached + v, S), 0);
            const float d = (chevronMarkers[w].position - position).magnitude();
            if (d < nearestDistance) nearestDistance = d, nearest = w;
        }
        // A window that wrapped past the end can find a low slot, which must not count as
        // progress.
        if (nearest >= 0 && nearest >= maxPathIndexReached) k = nearest;
    }

    // With progress at 12 and a skip count of 10, slots 12 to 21 are accepted and 22 is refused. A
    // refusal returns before RenderChevrons, so the chevrons on screen and pathIndex stay as they
    // were. At the last slot progress drops to k, which opens the next round.
    if (progressRule) {
        if (maxPathIndexReached >= S - 1) {
            maxPathIndexReached = k;
            if (k == -1) return;
        } else if (k < maxPathIndexReached || k >= maxPathIndexReached + ds.chevronMaxSkipCount || k == -1) {
            return;
        }
    }
    // The loop starts over at the slot the loop marker has, which is not its marker number.
    if (lineSettings.looping && k >= S - 1) {
        k = lineSettings.chevronLoop;
        // Assigned outright, because the maximum taken below could only raise it.
        maxPathIndexReached = k;
    }
    pathIndex = lastGoodIndex = k;
    maxPathIndexReached = std::max(maxPathIndexReached, k);
    showMarkerLine = true;
    RenderChevrons();
}

void DrivingLineController::RenderChevrons() {
    // Progress has already been stored by the caller, so it advances even when nothing is drawn.
    if (displaySettings.dontShowChevrons) return;
    for (auto& slot : chevronMarkers) {
        if (!slot.active && slot.poolIndex >= 0) {
            ChevronPoolEntry& entry = markers[static_cast<std::size_t>(slot.poolIndex)];
            entry.isActive = entry.isBusy = false;
            if (engine::GameObject* go = entry.object.Get()) go->SetActive(false);
            slot.poolIndex = -1;
        } else if (slot.active && slot.poolIndex < 0) {
            // An entry whose slot comes later in the list can still be busy here although that
            // slot is no longer active; it is free on the next pass.
            const auto free = std::find_if(markers.begin(), markers.end(), [](const ChevronPoolEntry& e) { return !e.isBusy; });
            if (free == markers.end()) continue;   // stays empty until an entry is freed
            free->isBusy = true;
            slot.poolIndex = static_cast<int>(free - markers.begin());
            const Vec3 up = slot.up.normalized();
            if (engine::GameObject* go = free->object.Get()) {
                // Placed once, on binding: a slot that stays active keeps its entry and is not
                // moved. up has unit length, so heightOffset is a true distance.
                go->transform().SetPositionAndRotation(
                    slot.position + up * displaySettings.heightOffset,
                    engine::Quat::LookRotation(-slot.forward, up) * engine::Quat::AngleAxis(-90, Vec3::right));
                go->SetActive(true);
            }
            free->isActive = true;
        }
    }
}

int DrivingLineController::FreePoolEntries() const {
    return static_cast<int>(std::count_if(markers.begin(), markers.end(), [](const ChevronPoolEntry& e) { return !e.isBusy; }));
}

void DrivingLineController::LateUpdate() {
    const DisplaySettings& ds = displaySettings;
    if (!ds.fadeCloseToCamera) return;
    if (ds.maxCameraDistance != originMaxFade || ds.minCameraDistance != originMinFade) {
        originMaxFade = ds.maxCameraDistance;
        originMinFade = ds.minCameraDistance;
        maxFadeDistance = originMaxFade * originMaxFade;
        minFadeDistance = originMinFade * originMinFade;
    }
    engine::Transform* viewer = player.Get();
    if (!viewer) return;
    for (ChevronPoolEntry& entry : markers) {
        engine::GameObject* go = entry.object.Get();
        if (!entry.isActive || !go || !entry.material) continue;
        if (ds.updateColor) entry.material->SetColor("_MainColor", ds.chevronColor);
        const float d = (viewer->position() - go->transform().position()).sqrMagnitude();
        float opacity;
        // Both limits are tested before the blend, so the division is reached only when the far
        // limit is above the near one. The blend runs on squared distances: with limits 5 and 12
        // and opacities 0 to 0.5, a chevron 9 away gets (81 - 25) / (144 - 25) * 0.5, about 0.24.
        if (d >= maxFadeDistance) opacity = ds.maxOpacity;
        else if (d <= minFadeDistance) opacity = ds.minOpacity;
        else opacity = ds.minOpacity + std::clamp((d - minFadeDistance) / (maxFadeDistance - minFadeDistance), 0.0f, 1.0f) *
                                           (ds.maxOpacity - ds.minOpacity);
        entry.material->SetFloat("_Opacity", opacity);
    }
}
