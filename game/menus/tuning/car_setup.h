#pragma once
// CarSetup: a developer overlay for tuning a car while driving. Rows of plus
// and minus buttons change mass, suspension, steering lock, power, brakes,
// tyre grip and gearbox; every button sends its object name to DoChange,
// which changes the value, stores every value under "Car_" + carIndex + "_" +
// the value's name and applies them all to the car. F8 opens and closes it.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
class Rigidbody;
class Text;
class WheelCollider;
}  // namespace engine

class VehicleController;

class CarSetup final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;
    static constexpr int kMaxGears = 6;

    int carIndex = 0;                               // the car number in the preference keys
    Ref<engine::WheelCollider> wheel_FL, wheel_FR, wheel_RL, wheel_RR;
    Ref<VehicleController> m_VehicleController;
    Ref<engine::Rigidbody> carRigidbody;
    float carMass = 1600;
    float springHeightFront = 0.25f, springHeightRear = 0.25f;   // suspension travel, m
    float springCoefficientFront = 25000, damperCoefficientFront = 2500;
    float springCoefficientRear = 25000, damperCoefficientRear = 2500;
    float maxTurnAngle = 40;                        // degrees
    float carPower = 1000;                          // engine torque
    float brakesFrontPower = 3500, brakesRearPower = 3500;
    float tirePressureFactorFront = 1, tirePressureFactorRear = 1;   // stored only
    float tireForwardFrictionFront = 1.5f, tireForwardFrictionRear = 1.2f;
    float tireSidewaysFrictionFront = 0.8f, tireSidewaysFrictionRear = 1.1f;
    int automaticTransmission = 0;                  // 1 = automatic
    int gearCount = 6;                              // forward gears
    std::vector<float> gearRatios = std::vector<float>(8, 2.0f);  // [0] reverse, [1] neutral, [2..] gears 1, 2, ...
    float finalGearRatio = 3.55f;
    Ref<engine::GameObject> carSetupScreen, carControls;
    Ref<engine::Text> titles1, titles2;
    std::vector<Ref<engine::Button>> gearPlus, gearMinus;   // gears 2 to 6, in order

    void Start() override;                          // takes up a stored set, if there is one
    void Update() override;                         // F8 opens and closes the screen

    void OnClick(const engine::Button& button);    // sends the button's object name to DoChange
    void DoChange(std::string name);
    void SetDefaults(int n);
    void GetCarValues();
    void SetCarValues();
    void SetNewValues();
    void SetGUI();
    void OpenCarSetup();
    void CloseCarSetup();
    // Closing keeps the screen up (the driving controls return under it); the
    // screen's own close button hides it with this.
    void HideCarSetupScreen();

    std::string Key(const std::string& parameter) const;

private:
    void ReadGearRatios();
    bool open_ = false;
};
