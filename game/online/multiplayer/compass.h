#pragma once
// Compass: a strip along the top of a room's display that scrolls with the
// player's heading and carries one marker per networked car, placed by the
// car's bearing from the player's heading (the player's own car at the centre).
// Markers are rebuilt only when asked (at start, and a while after a car or a
// player comes or goes); a car that went stays, shrunk to nothing, until then.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "game/events/free_roam_room.h"

namespace engine {
class GameObject;
class Image;
class RawImage;
class Transform;
}  // namespace engine
class NetCarSync;

struct PlayerMarker {
    engine::Ref<NetCarSync> car;
    engine::Ref<engine::GameObject> marker;
    engine::Ref<engine::Image> image;
    // The car's world position on the ground plane (x, z); (0, 0) once the car is gone.
    engine::Vec2 position() const;
};

class Compass final : public engine::Behaviour, public FreeRoamCompass {
public:
    engine::Ref<engine::GameObject> iconTemplate;
    std::vector<PlayerMarker> questMarkers;
    engine::Ref<engine::RawImage> compassImage;  // its texture wraps horizontally
    engine::Ref<engine::Transform> player;       // the local car
    float compassUnit = 0;                       // strip width per degree

    void Start() override;
    void Update() override;

    void UpdateTrackingObjects();
    void FollowPlayer(engine::Transform* car) override;

    // Degrees from the heading `forward` to the direction `toCar` on the ground
    // plane: 0 to 180, positive when the car lies to the right (or straight behind).
    static float SignedAngle(engine::Vec2 forward, engine::Vec2 toCar);
};
