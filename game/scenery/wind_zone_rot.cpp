#include "game/scenery/wind_zone_rot.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/render/render_system.h"

ENGINE_REGISTER_COMPONENT(WindZoneRot) {}

void WindZoneRot::Awake() { tr = &transform(); }

void WindZoneRot::LateUpdate() {
    engine::Transform* t = tr.Get();
    if (!t) return;
    const engine::Vec3 wind{engine::Shader::GetGlobalFloat("_WaterLocalUvNX"), 0,
                            engine::Shader::GetGlobalFloat("_WaterLocalUvNZ")};
    // No water (both values 0): no direction to face, so the turn starts from none.
    t->SetRotation(wind.sqrMagnitude() > 0 ? engine::Quat::LookRotation(wind) : engine::Quat{});
    t->Rotate(engine::Vec3{0, kTurn, 0}, engine::Space::Self);
}
