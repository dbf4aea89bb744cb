// The driving line's authoring operations: the marker list from the children,
// the straight-marker name rule, ground snapping and path building. A line
// whose built path is not stored with its scene runs them once when it starts.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/events/driving_line_controller.h"
#include "game/events/game_status.h"

namespace {

constexpr const char* kStraightMark = "_S";

bool MarkedStraight(const std::string& name) { return name.find(kStraightMark) != std::string::npos; }

std::string WithoutStraightMarks(std::string name) {
    for (auto at = name.find(kStraightMark); at != std::string::npos; at = name.find(kStraightMark))
        name.erase(at, 2);
    return name;
}

}  // namespace

void DrivingLineController::RefreshMarkerList() {
    RebuildMarkerList();
    RecalculatePathMarks();
}

void DrivingLineController::RebuildMarkerList() {
    rawMarkers.clear();
    for (engine::Transform* child : transform().children()) {
        driving_line::PathGizmo m;
        m.marker = child;
        m.position = child->position();
        m.curved = !MarkedStraight(child->gameObject().name);
        rawMarkers.push_back(m);
    }
    driving_line::BuildHandles(rawMarkers);
}

void DrivingLineController::RecalculatePathMarks() {
    for (driving_line::PathGizmo& m : rawMarkers)
        if (engine::Transform* t = m.marker.Get()) m.position = t->position();
    driving_line::BuildHandles(rawMarkers);
    BuildDrivingPath();
}

void DrivingLineController::CheckMarkerSettings() {
    for (driving_line::PathGizmo& m : rawMarkers) {
        engine::Transform* t = m.marker.Get();
        if (!t) continue;
        std::string& name = t->gameObject().name;
        if (!m.curved && !MarkedStraight(name)) name += kStraightMark;
        else if (m.curved && MarkedStraight(name)) name = WithoutStraightMarks(name);
    }
}

void DrivingLineController::GroundPoints() {
    for (std::size_t i = 0; i < rawMarkers.size(); ++i) {
        engine::Transform* t = rawMarkers[i].marker.Get();
        if (!t) continue;
        const auto hit = engine::Physics::Raycast(t->position() + engine::Vec3::up * RayHeight(), engine::Vec3::down);
        if (!hit) {
            engine::Log::Error("Unable to find at " + t->gameObject().name + " [" + std::to_string(i) + "]");
            continue;
        }
        t->SetPosition(hit->point);
        rawMarkers[i].position = hit->point;
    }
}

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
    const driving_line::GroundRay ground = [](engine::Vec3 from, float length) -> std::optional<driving_line::GroundHit> {
        const auto hit = engine::Physics::Raycast(from, engine::Vec3::down, length);
        if (!hit) return std::nullopt;
        return driving_line::GroundHit{hit->point, hit->normal};
    };
    pathMarkers.clear();
    driving_line::BuiltPath built = driving_line::BuildDrivingPath(rawMarkers, rules, ground);
    pathMarkers = std::move(built.samples);
    chevronMarkers = std::move(built.slots);
    lineSettings.loopPathPoint = built.loopPathPoint;
    lineSettings.chevronLoop = built.chevronLoop;
}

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
