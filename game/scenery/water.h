#pragma once
// Water: circles two texture offsets (the surface and its ripples) and hands
// them to every shader as global values; the wind reads the ripples' one.

#include "engine/core/behaviour.h"
#include "engine/math/vec.h"

class Water final : public engine::Behaviour {
public:
    float UvRotateSpeed = 0;                 // degrees per second
    float UvRotateDistance = 0;
    float UvBumpRotateSpeed = 0;             // degrees per second
    float UvBumpRotateDistance = 0;
    bool depthTextureModeOn = false;         // the main camera renders depth for the shore blend
    engine::Vec2 lwVector, lwNVector;

    void OnEnable() override;
    void Update() override;

    // The point (1, 1) turned by `degrees` about the view axis, times `distance`.
    static engine::Vec2 Circle(float degrees, float distance);
};
