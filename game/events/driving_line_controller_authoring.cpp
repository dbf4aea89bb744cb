// The driving line's authoring operations: the marker list from the children,
// the straight-marker name rule, ground snapping and path building. A line
// whose built path is not stored with its scene runs them once when it starts.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/driving_line_controller.h"
#include "game/events/game_status.h"

namespace {

// Mark in a child's name that makes its marker straight. It counts anywhere in the name, so
// "Turn_South" is straight too.
constexpr const char* kStraightMark = "_S";

bool MarkedStraight(const std::string& name) { return name.find(kStraightMark) != std::string::npos; }

// Searches from the front again after each removal, because an erased mark can join its neighbours
// into a new one: "A__SSB" becomes "A_SB" and then "AB".
std::string WithoutStraightMarks(std::string name) {
    for (auto at = name.find(kStraightMark); at != std::string::npos; at = name.find(kStraightMark))
        name.erase(at, 2);
    return name;
}

}  // namespace

// The list has to come first, since the path is built from rawMarkers. RebuildMarkerList alone
// leaves the old samples and slots in place.
void DrivingLineController::RefreshMarkerList() {
    RebuildMarkerList();
    RecalculatePathMarks();
}

// Child order is the order of the line. The list is made afresh, so handles dragged in the node
// editor are lost.
void DrivingLineController::RebuildMarkerList() {
    rawMarkers.clear();
    for (engine::Transform* child : transform().children()) {
        driving_line::PathGizmo m;
        m.marker = child;
        m.position = child->position();
        // The name is the lasting record of straightness; CheckMarkerSettings writes a changed
        // flag back to it.
        m.curved = !MarkedStraight(child->gameObject().name);
        rawMarkers.push_back(m);
    }
    driving_line::BuildHandles(rawMarkers);
}

// Picks up markers that were moved in the scene and builds everything that depends on them. A
// marker whose object is gone keeps its stored position and stays part of the line. Handles are
// worked out again before the path, which uses them.
void DrivingLineController::RecalculatePathMarks() {
    for (driving_line::PathGizmo& m : rawMarkers)
        if (engine::Transform* t = m.marker.Get()) m.position = t->position();
    driving_line::BuildHandles(rawMarkers);
    BuildDrivingPath();
}

// Brings the names into line with the curved flags, the reverse of what RebuildMarkerList does.
// Without it a changed flag would be lost at the next rebuild. A name that already agrees is left
// alone, so marks do not pile up.
void DrivingLineController::CheckMarkerSettings() {
    for (driving_line::PathGizmo& m : rawMarkers) {
        engine::Transform* t = m.marker.Get();
        if (!t) continue;
        // A reference, so the edits below rename the object itself.
        std::string& name = t->gameObject().name;
        if (!m.curved && !MarkedStraight(name)) name += kStraightMark;
        else if (m.curved && MarkedStraight(name)) name = WithoutStraightMarks(name);
    }
}

void DrivingLineController::GroundPoints() {
    for (std::size_t i = 0; i < rawMarkers.size(); ++i) {
        engine::Transform* t = rawMarkers[i].marker.Get();
        if (!t) continue;
        // The ray starts above the marker so that one sunk below the ground still finds it. A low
        // start keeps out what hangs overhead: with maxRaycastHeight at 2, a bridge 5 above the
        // marker is not hit.
        const auto hit = engine::Physics::Raycast(t->position() + engine::Vec3::up * RayHeight(), engine::Vec3::down);
        if (!hit) {
            engine::Log::Error("Unable to find at " + t->gameObject().name + " [" + std::to_string(i) + "]");
            // A miss leaves this marker where it was, and the others are still snapped.
            continue;
        }
        // Object and list entry move together, because RecalculatePathMarks reads the position
        // back from the object. Handles and path are not rebuilt here, so they follow only after
        // that call.
        t->SetPosition(hit->point);
        rawMarkers[i].position = hit->point;
    }
}

// Copies the settings into plain rules, lets the path builder work on rawMarkers and takes over
// its samples and slots. Handles are used as they are, so a caller that wants them recomputed must
// do so first.
void DrivingLineController::BuildDrivingPath() {
    driving_line::PathRules rules;
    rules.looping = lineSettings.looping;
    rules.loopPoint = lineSettings.loopPoint;
    rules.resolution = lineSettings.resolution;
    rules.roadWidth = lineSettings.roadWidth;
    rules.chevronSpacing = lineSettings.chevronSpacing;
    rules.rayHeight = RayHeight();
    rules.markerLength = markerLength;
    rules.skipMarkerCount = skipMarkerCount;
    rules.allowLoopAround = allowLoopAround;
    // The builder sees the ground only through this function, which returns nothing when the ray
    // finds none within the given length.
    const driving_line::GroundRay ground = [](engine::Vec3 from, float length) -> std::optional<driving_line::GroundHit> {
        const auto hit = engine::Physics::Raycast(from, engine::Vec3::down, length);
        if (!hit) return std::nullopt;
        return driving_line::GroundHit{hit->point, hit->normal};
    };
    pathMarkers.clear();
    driving_line::BuiltPath built = driving_line::BuildDrivingPath(rawMarkers, rules, ground);
    pathMarkers = std::move(built.samples);
    chevronMarkers = std::move(built.slots);
    // Both loop indices are results and are overwritten on each build. ChevronStep sends a looping
    // line back to chevronLoop, so it has to match the slots taken over just above.
    lineSettings.loopPathPoint = built.loopPathPoint;
    lineSettings.chevronLoop = built.chevronLoop;
}

// The text names repeat the members' own spelling, chevonDisplayCount and markerSeperation
// included; a name changed here no longer matches data that uses the old one.
ENGINE_REGISTER_RECORD(DisplaySettings) {
    using D = DisplaySettings;
    record.Name("DisplaySettings")
        .Field<&D::dontSkipAhead>("dontSkipAhead")
        .Field<&D::enforceDrivingLine>("enforceDrivingLine")
        .Field<&D::chevronMaxSkipCount>("chevronMaxSkipCount")
        .Field<&D::displayDistance>("displayDistance")
        .Field<&D::maxSkipDistance>("maxSkipDistance")
        .Field<&D::startDistance>("startDistance")
        .Field<&D::maxDistance>("maxDistance")
        .Field<&D::heightOffset>("heightOffset")
        .Field<&D::controlScoreRatioByDistance>("controlScoreRatioByDistance")
        .Field<&D::onlyScoreMovingForward>("onlyScoreMovingForward")
        .Field<&D::minDistanceFromLine>("minDistanceFromLine")
        .Field<&D::maxDistanceFromLine>("maxDistanceFromLine")
        .Field<&D::markerSeperation>("markerSeperation")
        .Field<&D::chevonDisplayCount>("chevonDisplayCount")
        .Field<&D::dontShowChevrons>("dontShowChevrons")
        .Field<&D::fadeCloseToCamera>("fadeCloseToCamera")
        .Field<&D::chevronColor>("chevronColor")
        .Field<&D::maxOpacity>("maxOpacity")
        .Field<&D::minOpacity>("minOpacity")
        .Field<&D::maxCameraDistance>("maxCameraDistance")
        .Field<&D::minCameraDistance>("minCameraDistance")
        .Field<&D::updateColor>("updateColor");
}

ENGINE_REGISTER_RECORD(DrivingLineSettings) {
    using L = DrivingLineSettings;
    record.Name("DrivingLineSettings")
        .Field<&L::looping>("looping")
        .Field<&L::loopPoint>("loopPoint")
        .Field<&L::loopPathPoint>("loopPathPoint")
        .Field<&L::lodResolution>("lodResolution")
        .Field<&L::resolution>("resolution")
        .Field<&L::roadWidth>("roadWidth")
        .Field<&L::highLodDrawDistance>("highLodDrawDistance")
        .Field<&L::chevronSpacing>("chevronSpacing")
        .Field<&L::chevronLoop>("chevronLoop")
        .Field<&L::setMaxRaycastHeight>("setMaxRaycastHeight")
        .Field<&L::maxRaycastHeight>("maxRaycastHeight");
}

// rawMarkers, pathMarkers and chevronMarkers are not among these fields, so registration alone
// does not carry a built path; Start builds one when pathMarkers is empty.
ENGINE_REGISTER_COMPONENT(DrivingLineController) {
    using C = DrivingLineController;
    type.Field<&C::gameStatus>("gameStatus")
        .Field<&C::lineMarkerTemplate>("lineMarkerTemplate")
        .Field<&C::chevronMaterial>("chevronMaterial")
        .Field<&C::markerLength>("markerLength")
        .Field<&C::skipMarkerCount>("skipMarkerCount")
        .Field<&C::useTemplateMarkers>("useTemplateMarkers")
        .Field<&C::displaySettings>("displaySettings")
        .Field<&C::lineSettings>("lineSettings")
        .Field<&C::allowLoopAround>("allowLoopAround")
        .Field<&C::pathIndex>("pathIndex")
        .Field<&C::lastGoodIndex>("lastGoodIndex")
        .Field<&C::maxPathIndexReached>("maxPathIndexReached")
        .Method<&C::Reset>("Reset")
        .Method<&C::ResetPath>("ResetPath")
        .Method<&C::HideChevrons>("HideChevrons")
        .Method<&C::RefreshMarkerList>("RefreshMarkerList")
        .Method<&C::GroundPoints>("GroundPoints")
        .Method<&C::BuildDrivingPath>("BuildDrivingPath");
}

// ---- total mesh and debug spheres ----

void DrivingLineController::GenerateTotalMesh() {
    // Builds one ribbon along the whole path as an object of its own, separate from the strip that
    // follows the car. Repeated calls reuse the object and its components and replace the mesh.
    MeshGeneratorSettings& g = meshGenerator;
    engine::Transform* parent = transform().parent();
    if (!g.meshObj) {
        g.meshObj = engine::GameObject::Create((parent ? parent->gameObject().name : gameObject().name) + " Driving Line");
    }
    engine::GameObject* obj = g.meshObj.Get();
    // Path centres go into the mesh unchanged, so the object has to sit at the origin without
    // rotation for the ribbon to lie on the line.
    obj->transform().SetPositionAndRotation(engine::Vec3::zero, engine::Quat::identity);
    if (parent) obj->transform().SetParent(parent, true);
    // Tries the stored reference, then a component already on the object, and only then adds one,
    // so a second call adds no duplicate. The renderer is found the same way.
    if (!g.meshFilter) g.meshFilter = obj->GetComponent<engine::MeshFilter>();
    if (!g.meshFilter) g.meshFilter = obj->AddComponent<engine::MeshFilter>();
    if (!g.meshRenderer) g.meshRenderer = obj->GetComponent<engine::MeshRenderer>();
    if (!g.meshRenderer) g.meshRenderer = obj->AddComponent<engine::MeshRenderer>();
    g.meshRenderer->castShadows = false;
    g.meshRenderer->receiveShadows = false;

    std::vector<engine::Vec3> verts;
    std::vector<engine::Vec2> uv;
    std::vector<std::uint32_t> indices;
    const int n = static_cast<int>(pathMarkers.size());
    // A spacing of 0 would keep the loop below from ever advancing.
    const int step = std::max(g.spacing, 1);
    for (int k = 0; k < n; k += step) {
        const engine::Vec3 c = pathMarkers[k].center;
        // Direction to the next sample. The last sample has none and uses the step that led to it;
        // a lone sample falls back to forward.
        const engine::Vec3 d = k + 1 < n ? pathMarkers[k + 1].center - c : (k > 0 ? c - pathMarkers[k - 1].center : engine::Vec3::forward);
        const engine::Vec3 dir = d.normalized();
        // A quarter turn about the vertical: on level ground a heading of (0, 0, 1) gives (1, 0,
        // 0).
        const engine::Vec3 side{dir.z, dir.y, -dir.x};
        const engine::Vec3 lift = engine::Vec3::up * g.heightOffset;
        if (!verts.empty()) {
            // First index of the previous pair. The new pair is pushed just below and becomes p +
            // 2 and p + 3, so this must run before the push. The second pair gives p = 0 and
            // triangles 0, 1, 2 and 3, 2, 1.
            const auto p = static_cast<std::uint32_t>(verts.size() - 2);
            indices.insert(indices.end(), {p, p + 1, p + 2, p + 3, p + 2, p + 1});
        }
        // width is applied to each side, so a value of 3 makes a ribbon 6 across.
        verts.push_back(c + side * g.width + lift);
        verts.push_back(c - side * g.width + lift);
        // The second coordinate follows the sample number: 101 samples at a spacing of 50 give 0,
        // 0.5 and 1. The maximum guards the division when there is a single sample.
        uv.emplace_back(0.0f, static_cast<float>(k) / static_cast<float>(std::max(n - 1, 1)));
        uv.emplace_back(1.0f, static_cast<float>(k) / static_cast<float>(std::max(n - 1, 1)));
    }
    auto mesh = std::make_shared<engine::Mesh>(obj->name);
    mesh->SetVertices(std::move(verts));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetTriangles(std::move(indices));
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    mesh->RecalculateBounds();
    g.meshFilter->SetSharedMesh(mesh);
    if (!g.lineMaterial.empty()) g.meshRenderer->sharedMaterials = {g.lineMaterial};
}

// Makes a small object named after id, under markerParent when that is set. It is not added to
// rawMarkers, so the line does not change. The position is set after the parent, so that point is
// not taken relative to it.
engine::GameObject* DrivingLineController::CreateMarker(engine::Vec3 point, int id) {
    engine::GameObject* sphere = engine::GameObject::Create(std::to_string(id));
    if (engine::Transform* parent = markerParent.Get()) sphere->transform().SetParent(parent, false);
    sphere->transform().SetPosition(point);
    sphere->transform().SetLocalScale({0.15f, 0.15f, 0.15f});
    return sphere;
}

// ---- node editor ----

void DrivingLineController::SetEditNodes() {
    // Switching on and switching off both drop the selection and return to highlighting, so an
    // earlier lock does not carry over.
    EditNodeControls& e = nodeEditor;
    e.enabled = !e.enabled;
    e.isHighlight = true;
    e.isLocked = false;
    e.highlightNode = e.lockedNode = -1;
    e.zeroPlane = engine::Plane(engine::Vec3::up, engine::Vec3::zero);
}

// Turns the pointer ray into a point and updates what lies under it: the marker to highlight or,
// with a marker locked, the node or handle to grab. If the ray meets neither a collider nor the
// zero plane, the last point and selection stand.
void DrivingLineController::SetMousePosition(engine::Vec3 origin, engine::Vec3 direction) {
    EditNodeControls& e = nodeEditor;
    const engine::Ray ray(origin, direction);
    engine::Vec3 point;
    if (const auto hit = engine::Physics::Raycast(ray)) {
        point = hit->point;
    } else {
        float enter = 0;
        if (!e.zeroPlane.Raycast(ray, enter)) return;
        point = ray.GetPoint(enter);
    }
    e.mousePos = nodeDebugPos = point;
    const float r2 = e.minDistance * e.minDistance;
    if (e.isHighlight) {
        const engine::Vec3 flat = GetGroundPoint(point);
        // Distances are measured flat, so height plays no part in picking. Among several markers
        // within the radius the last in the list wins, not the nearest. The segment limits include
        // both ends.
        e.highlightNode = -1;
        for (int i = 0; i < static_cast<int>(rawMarkers.size()); ++i) {
            if (debugShowTrackSegment && (i < debugStartIndex || i > debugEndIndex)) continue;
            if ((GetGroundPoint(rawMarkers[i].position) - flat).sqrMagnitude() <= r2) e.highlightNode = i;
        }
    } else if (e.isLocked && !e.mouseHold && e.lockedNode >= 0 && e.lockedNode < static_cast<int>(rawMarkers.size())) {
        // The node is tried before its left handle and the left before the right, so a handle
        // lying within the radius of its node gives way to it. Nothing is picked again during a
        // hold, so a drag keeps its point.
        const driving_line::PathGizmo& m = rawMarkers[e.lockedNode];
        const auto near = [&](engine::Vec3 p) { return (GetGroundPoint(p) - GetGroundPoint(point)).sqrMagnitude() <= r2; };
        e.lockedSelectNodePoint = near(m.position) ? 0 : near(m.position + m.leftOffset) ? 1
                                  : near(m.position + m.rightOffset) ? 2 : -1;
    }
}

// Moves the editor through its states: a click on a highlighted marker locks it, a click away from
// the locked marker's points returns to highlighting, and a click on one of them starts a hold
// that DragNode acts on.
void DrivingLineController::MouseClick() {
    EditNodeControls& e = nodeEditor;
    if (e.isHighlight) {
        if (e.highlightNode < 0) return;
        e.lockedNode = e.highlightNode;
        e.isLocked = true;
        e.isHighlight = false;
        return;
    }
    if (!e.isLocked) return;
    if (e.lockedSelectNodePoint < 0) {
        e.isLocked = false;
        e.isHighlight = true;
        e.lockedNode = -1;
        return;
    }
    if (!e.mouseHold) {
        // Stored once at the start of a hold, so that CancelDragNode can go back to it; further
        // clicks during the hold leave it alone.
        e.nodeOrigin = SelectedValue();
        e.mouseHold = true;
    }
}

// A node is returned as a position, but a handle as an offset from its node. lockedNode must be a
// valid index before the call.
engine::Vec3 DrivingLineController::SelectedValue() const {
    const driving_line::PathGizmo& m = rawMarkers[static_cast<std::size_t>(nodeEditor.lockedNode)];
    switch (nodeEditor.lockedSelectNodePoint) {
        case 1: return m.leftOffset;
        case 2: return m.rightOffset;
        default: return m.position;
    }
}

void DrivingLineController::SetSelectedValue(engine::Vec3 value) {
    driving_line::PathGizmo& m = rawMarkers[static_cast<std::size_t>(nodeEditor.lockedNode)];
    switch (nodeEditor.lockedSelectNodePoint) {
        case 1: m.leftOffset = value; break;
        case 2: m.rightOffset = value; break;
        default:
            m.position = value;
            // The object moves too; otherwise the next RecalculatePathMarks would read its old
            // position and undo the change.
            if (engine::Transform* t = m.marker.Get()) t->SetPosition(value);
    }
}

void DrivingLineController::DragNode() {
    EditNodeControls& e = nodeEditor;
    if (!e.isLocked || !e.mouseHold || e.lockedNode < 0 || e.lockedNode >= static_cast<int>(rawMarkers.size())) return;
    if (e.lockedSelectNodePoint == 1 || e.lockedSelectNodePoint == 2) {
        // Handles are stored relative to the node: with the node at (10, 0, 5) and the pointer at
        // (12, 0, 9), the offset is (2, 0, 4). The opposite handle is not changed.
        SetSelectedValue(e.mousePos - rawMarkers[e.lockedNode].position);
    } else {
        // A node is dropped onto whatever lies below a point 100 above the pointer, whatever
        // RayHeight gives.
        const auto hit = engine::Physics::Raycast(e.mousePos + engine::Vec3::up * 100, engine::Vec3::down);
        SetSelectedValue(hit ? hit->point : engine::Vec3{e.mousePos.x, e.yPos, e.mousePos.z});
    }
    BuildDrivingPath();   // the handles stay as dragged: no handle rebuild here
}

// Ends the hold and puts back the value stored at its start, by the same route as a drag, so a
// node's object returns with it. The path is built again because each drag step had rebuilt it
// around the dragged value.
void DrivingLineController::CancelDragNode() {
    EditNodeControls& e = nodeEditor;
    e.mouseHold = false;
    if (e.lockedNode < 0 || e.lockedNode >= static_cast<int>(rawMarkers.size())) return;
    SetSelectedValue(e.nodeOrigin);
    BuildDrivingPath();
}
