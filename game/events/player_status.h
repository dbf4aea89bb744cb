#pragma once
// PlayerStatus: the burnout judge and the car's health, on every drivable car
// beside its driving model. The driving model writes the car state below at
// the end of each physics step and wears the four tyre healths.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class VehicleController;

class PlayerStatus final : public engine::Behaviour {
public:
    float rpmAngle = 0;             // tachometer needle: engine rpm / maximum rpm * 240 degrees
    int currentGear = 0;            // the driving model's gear - 1: -1 reverse, 0 first
    float currentVelocity = 0;      // forward velocity, m/s
    bool isReverse = false;
    std::string driveTrain;         // "FWD", "RWD", "AWD" or "NOWD"
    float engineTempFactor = 0;     // (engine rpm / maximum rpm)^2
    float tireHealth_FL = 100, tireHealth_FR = 100, tireHealth_RL = 100, tireHealth_RR = 100;  // 0..100
    bool engineBlown = false, engineDead = false;
    engine::Ref<VehicleController> CarController;
    int TipInComplete = 0;          // the driving model counts pad uses once this is 1
    float engineTempModifier = 1;   // the car's reliability, 0..1000, set by the assembler
};
