/*
 * Builds one marker per networked car under the compass strip, then moves the markers sideways
 * each frame. UpdateTrackingObjects fills the list, Update turns each car's bearing into an
 * offset, and compassUnit, measured once in Start, converts degrees to strip width. Nothing moves
 * until a player transform is set.
 */
#include "game/online/multiplayer/compass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "game/online/multiplayer/net_car_sync.h"

engine::Vec2 PlayerMarker::position() const {
    const NetCarSync* c = car.Get();
    if (!c) return {};
    const engine::Vec3 p = c->transform().position();
    return {p.x, p.z};
}

void Compass::Start() {
    // A strip 720 wide gives 2 units per degree, so a car 45 degrees to the right sits at 90.
    if (engine::RawImage* strip = compassImage.Get())
        if (engine::RectTransform* rect = strip->rectTransform()) compassUnit = rect->rect().width / 360;
    UpdateTrackingObjects();
}

void Compass::UpdateTrackingObjects() {
    // Cleared first, so a missing strip or template leaves an empty list, not stale markers.
    questMarkers.clear();
    engine::RawImage* strip = compassImage.Get();
    if (!strip) return;
    engine::Transform& parent = strip->transform();
    // All children of the strip are destroyed, so nothing but markers should be parented to it.
    for (int i = 0; i < parent.childCount(); ++i) engine::Object::Destroy(&parent.GetChild(i)->gameObject());
    const engine::GameObject* icon = iconTemplate.Get();
    if (!icon) return;
    for (NetCarSync* car : engine::FindObjectsOfType<NetCarSync>()) {
        engine::GameObject* marker = engine::Instantiate(icon, &parent);
        // Lets the template itself stay inactive in the scene.
        marker->SetActive(true);
        PlayerMarker m;
        m.car = car;
        m.marker = marker;
        m.image = marker->GetComponent<engine::Image>();
        questMarkers.push_back(std::move(m));
    }
}

void Compass::FollowPlayer(engine::Transform* car) { player = car; }

float Compass::SignedAngle(engine::Vec2 f, engine::Vec2 d) {
    const double scale = std::sqrt(static_cast<double>(f.sqrMagnitude()) * d.sqrMagnitude());
    // A zero-length vector has no direction; the player's own car, at no distance from itself,
    // gets 0 here and stays centred.
    if (scale < 1e-15) return 0;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    const double cosine = std::clamp((static_cast<double>(f.x) * d.x + static_cast<double>(f.y) * d.y) / scale, -1.0, 1.0);
    const float angle = static_cast<float>(std::acos(cosine)) * 57.29578f;
    // y carries the world z: right of the heading is where f.z * d.x - f.x * d.z is positive.
    return f.y * d.x - f.x * d.y >= 0 ? angle : -angle;
}

void Compass::Update() {
    engine::Transform* me = player.Get();
    if (!me) return;
    // A heading of 90 degrees shifts the texture by 0.25, a quarter of its width.
    if (engine::RawImage* strip = compassImage.Get()) strip->SetUVRect({me->localEulerAngles().y / 360, 0, 1, 1});
    const engine::Vec3 forward = me->forward();
    const engine::Vec3 at = me->position();
    for (const PlayerMarker& m : questMarkers) {
        engine::GameObject* marker = m.marker.Get();
        if (!marker) continue;
        // The entry stays in the list, hidden by zero scale, until the next rebuild.
        if (!m.car) {
            marker->transform().SetLocalScale({0, 0, 0});
            continue;
        }
        const engine::Vec2 to = m.position() - engine::Vec2{at.x, at.z};
        const float angle = SignedAngle({forward.x, forward.z}, to);
        if (auto* rect = engine::RectTransform::Of(&marker->transform())) rect->SetAnchoredPosition({compassUnit * angle, 0});
    }
}

ENGINE_REGISTER_COMPONENT(Compass) {
    using C = Compass;
    type.Field<&C::iconTemplate>("iconTemplate")
        .Field<&C::compassImage>("compassImage")
        .Field<&C::player>("player")
        .Field<&C::compassUnit>("compassUnit")
        .Method<&C::UpdateTrackingObjects>("UpdateTrackingObjects");
}
