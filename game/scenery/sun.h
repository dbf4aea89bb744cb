#pragma once
// Sun: a light that circles the world origin about the world x axis, slowly
// by day and quickly through the night, always facing the origin. Its light
// eases towards full by day and towards none below the horizon.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Light;
}

class Sun final : public engine::Behaviour {
public:
    static constexpr float kHorizon = -1.4f;  // height below which it is night
    static constexpr float kEase = 0.1f;      // share of the gap closed each frame

    float DaySpeed = 2;                       // degrees per second
    float NightSpeed = 15;                    // degrees per second
    float lightmax = 1.4f;
    float lightmin = 0;
    engine::Ref<engine::Light> thisLight;

    void Awake() override;
    void Update() override;

    bool IsDay() const;
};
