#pragma once
// Light: a light source the backend shades with while it is enabled on an active object.

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light final : public Behaviour {
public:
    LightType type = LightType::Point;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;                                      // metres, point and spot lights
    float spotAngle = 30;                                  // degrees, full cone
    LightShadows shadows = LightShadows::None;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
