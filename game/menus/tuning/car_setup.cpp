/*
 * Lets a player tune a car from a screen of buttons and keeps the result in the preferences. A
 * button's object name reaches DoChange, which adjusts the matching field, stores the set, applies
 * it to the wheels, body and controller, and rewrites the read-outs. The fields are the working
 * copy: GetCarValues fills them from the preferences and SetNewValues writes them back, both under
 * keys that carry carIndex. Most buttons are rows in tables that tie a name to a member pointer,
 * so adding one usually means adding a row.
 */
#include "game/menus/tuning/car_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/car/driving/vehicle_controller.h"

// Expects an alias M for the class at the place of use, and registers the field under exactly its
// C++ name.
#define SETUP_FIELD(name) .Field<&M::name>(#name)

ENGINE_REGISTER_COMPONENT(CarSetup) {
    using M = CarSetup;
    type SETUP_FIELD(carIndex) SETUP_FIELD(wheel_FL) SETUP_FIELD(wheel_FR) SETUP_FIELD(wheel_RL) SETUP_FIELD(wheel_RR)
        SETUP_FIELD(m_VehicleController) SETUP_FIELD(carRigidbody) SETUP_FIELD(carMass) SETUP_FIELD(springHeightFront)
        SETUP_FIELD(springHeightRear) SETUP_FIELD(springCoefficientFront) SETUP_FIELD(damperCoefficientFront)
        SETUP_FIELD(springCoefficientRear) SETUP_FIELD(damperCoefficientRear) SETUP_FIELD(maxTurnAngle)
        SETUP_FIELD(carPower) SETUP_FIELD(brakesFrontPower) SETUP_FIELD(brakesRearPower)
        SETUP_FIELD(tirePressureFactorFront) SETUP_FIELD(tirePressureFactorRear)
        SETUP_FIELD(tireForwardFrictionFront) SETUP_FIELD(tireForwardFrictionRear)
        SETUP_FIELD(tireSidewaysFrictionFront) SETUP_FIELD(tireSidewaysFrictionRear)
        SETUP_FIELD(automaticTransmission) SETUP_FIELD(gearCount) SETUP_FIELD(gearRatios) SETUP_FIELD(finalGearRatio)
        SETUP_FIELD(carSetupScreen) SETUP_FIELD(carControls) SETUP_FIELD(titles1) SETUP_FIELD(titles2)
        SETUP_FIELD(gearPlus) SETUP_FIELD(gearMinus)
        .Method<&M::DoChange>("DoChange").Method<&M::SetDefaults>("SetDefaults")
        .Method<&M::OpenCarSetup>("OpenCarSetup").Method<&M::CloseCarSetup>("CloseCarSetup")
        .Method<&M::HideCarSetupScreen>("HideCarSetupScreen");
}

namespace {

using M = CarSetup;

// Ties a preference key to a member. Loading and saving walk the same table, so a value added here
// is covered by both, provided kFloatDefaults gets its entry at the same position.
struct FloatValue {
    const char* key;
    float M::*field;
};
constexpr FloatValue kFloats[] = {
    {"carMass", &M::carMass}, {"springHeightFront", &M::springHeightFront},
    {"springHeightRear", &M::springHeightRear}, {"springCoefficientFront", &M::springCoefficientFront},
    {"damperCoefficientFront", &M::damperCoefficientFront}, {"springCoefficientRear", &M::springCoefficientRear},
    {"damperCoefficientRear", &M::damperCoefficientRear}, {"maxTurnAngle", &M::maxTurnAngle},
    {"carPower", &M::carPower}, {"brakesFrontPower", &M::brakesFrontPower}, {"brakesRearPower", &M::brakesRearPower},
    {"tirePressureFactorFront", &M::tirePressureFactorFront}, {"tirePressureFactorRear", &M::tirePressureFactorRear},
    {"tireForwardFrictionFront", &M::tireForwardFrictionFront}, {"tireForwardFrictionRear", &M::tireForwardFrictionRear},
    {"tireSidewaysFrictionFront", &M::tireSidewaysFrictionFront},
    {"tireSidewaysFrictionRear", &M::tireSidewaysFrictionRear}, {"finalGearRatio", &M::finalGearRatio},
};
// Defaults when a preference is missing, in kFloats order.
constexpr float kFloatDefaults[] = {1600, 0.25f, 0.25f, 25000, 2500, 25000, 2500, 40, 1000, 3500, 3500,
                                    1, 1, 1.5f, 1.2f, 0.8f, 1.1f, 3.55f};
// Catches a missing or extra default at compile time, but not two that have been swapped.
static_assert(std::size(kFloats) == std::size(kFloatDefaults));

// A plus/minus pair over one value: "<base>+" / "<base>-" (the base names carry their own spacing).
struct StepButton {
    // Must equal the button object's name character for character, including the space some have
    // before the sign: "01_CarMass+" has none, "06_MaxAngle +" has one.
    const char* plus;
    const char* minus;
    float M::*field;
    // The amount added per press and the limits of the result.
    float step, lo, hi;
};
constexpr StepButton kSteps[] = {
    {"01_CarMass+", "01_CarMass-", &M::carMass, 100, 500, 5000},
    {"01_SpringH F +", "01_SpringH F -", &M::springHeightFront, 0.02f, 0.1f, 0.5f},
    {"02_SpringH R +", "02_SpringH R -", &M::springHeightRear, 0.02f, 0.1f, 0.5f},
    {"02_SpringCoeffF +", "02_SpringCoeffF -", &M::springCoefficientFront, 1000, 5000, 50000},
    {"03_DampCoeffF +", "03_DampCoeffF -", &M::damperCoefficientFront, 250, 500, 15000},
    {"04_SpringCoeffR +", "04_SpringCoeffR -", &M::springCoefficientRear, 1000, 5000, 50000},
    {"05_DampCoeffR +", "05_DampCoeffR -", &M::damperCoefficientRear, 250, 500, 15000},
    {"06_MaxAngle +", "06_MaxAngle -", &M::maxTurnAngle, 2, 20, 75},
    {"07_CarPower +", "07_CarPower -", &M::carPower, 50, 100, 2000},
    {"08_BrakesPowerFront +", "08_BrakesPowerFront -", &M::brakesFrontPower, 100, 100, 7000},
    {"09_BrakesPowerRear +", "09_BrakesPowerRear -", &M::brakesRearPower, 100, 100, 7000},
    {"10_TractionFWD F +", "10_TractionFWD F -", &M::tireForwardFrictionFront, 0.05f, 0.05f, 5},
    {"11_TractionFWD R +", "11_TractionFWD R -", &M::tireForwardFrictionRear, 0.05f, 0.05f, 5},
    {"12_TractionSIDE F +", "12_TractionSIDE F -", &M::tireSidewaysFrictionFront, 0.05f, 0.05f, 5},
    {"13_TractionSIDE R +", "13_TractionSIDE R -", &M::tireSidewaysFrictionRear, 0.05f, 0.05f, 5},
    {"05_FinalGear +", "05_FinalGear -", &M::finalGearRatio, 0.05f, 0.1f, 10},
};

// Gear ratio pairs: the index into gearRatios and its range.
struct GearButton {
    const char* plus;
    const char* minus;
    // Slot 0 is reverse and forward gear n sits in slot n + 1, so gear 6 uses slot 7. Slot 1 has
    // no buttons.
    std::size_t index;
    float lo, hi;
};
constexpr GearButton kGears[] = {
    {"06_Reverse +", "06_Reverse -", 0, -10, 0.1f}, {"07_Gear01 +", "07_Gear01 -", 2, 0.1f, 10},
    {"08_Gear02 +", "08_Gear02 -", 3, 0.1f, 10},   {"09_Gear03 +", "09_Gear03 -", 4, 0.1f, 10},
    {"10_Gear04 +", "10_Gear04 -", 5, 0.1f, 10},   {"11_Gear05 +", "11_Gear05 -", 6, 0.1f, 10},
    {"12_Gear06 +", "12_Gear06 -", 7, 0.1f, 10},
};
// Added with its sign for reverse too: "+" takes a ratio of -7 to -6.95, which brings it closer to
// zero.
constexpr float kGearStep = 0.05f;

// The four default sets: carMass, springHeightFront, springHeightRear, maxTurnAngle, carPower.
constexpr std::array<std::array<float, 5>, 4> kDefaultSets = {{
    {2000, 0.1f, 0.1f, 30, 500}, {2000, 0.1f, 0.1f, 30, 500}, {2000, 0.15f, 0.2f, 40, 600}, {2600, 0.15f, 0.2f, 30, 1000}}};
// In the slot order of gearRatios: reverse first, gear 1 (7.5) in slot 2 and gear 6 (1.5) in slot
// 7.
constexpr float kDefaultGearRatios[] = {-7, 0, 7.5f, 5.11f, 3.5f, 2.75f, 2, 1.5f};

// Formats with a fixed number of decimals, so Fixed(0.1f, 3) gives "0.100". The buffer is ample:
// the largest float has 39 digits before the point, and the read-outs ask for three decimals at
// most.
std::string Fixed(float v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

}  // namespace

// Keeps the sets of different cars apart: for carIndex 2, "carMass" becomes "Car_2_carMass".
// Changing the pattern would orphan the stored sets, and SetDefaults builds the same prefix
// itself.
std::string CarSetup::Key(const std::string& parameter) const {
    return "Car_" + std::to_string(carIndex) + "_" + parameter;
}

void CarSetup::Start() {
    // A set stored earlier is taken up: starting from the authored values would
    // overwrite it with the first press.
    if (engine::Prefs::Current().GetInt(Key("defaultsSet"), 0) == 1) GetCarValues();
}

void CarSetup::Update() {
    if (!engine::Input::Current().GetKeyDown(engine::Key::F8)) return;
    if (open_) {
        // CloseCarSetup resumes the game but leaves the screen visible, so the key has to make
        // both calls.
        CloseCarSetup();
        HideCarSetupScreen();
    } else {
        OpenCarSetup();
    }
}

// The object name is the command, so renaming a button in the scene cuts it off from its row in
// the tables.
void CarSetup::OnClick(const engine::Button& button) { DoChange(button.gameObject().name); }

// Runs the name past every table and special case, then stores, applies and shows the set whatever
// matched. An unknown name therefore changes no value, but it still saves the set and marks it as
// stored.
void CarSetup::DoChange(std::string name) {
    for (const StepButton& s : kSteps) {
        const float dir = name == s.plus ? 1.0f : name == s.minus ? -1.0f : 0.0f;
        // The limits apply to the result: a carMass of 4950 plus 100 would be 5050 and ends at
        // 5000.
        if (dir != 0) this->*s.field = std::clamp(this->*s.field + dir * s.step, s.lo, s.hi);
    }
    for (const GearButton& g : kGears) {
        const float dir = name == g.plus ? 1.0f : name == g.minus ? -1.0f : 0.0f;
        // A gear the box does not have is left alone.
        if (dir != 0 && g.index < gearRatios.size())
            gearRatios[g.index] = std::clamp(gearRatios[g.index] + dir * kGearStep, g.lo, g.hi);
    }
    // There are only two states, so both buttons do the same and flip the value.
    if (name == "03_AutoTrans +" || name == "03_AutoTrans -") automaticTransmission = automaticTransmission == 1 ? 0 : 1;
    if (name == "04_NumOfGears +" || name == "04_NumOfGears -") {
        gearCount = std::clamp(gearCount + (name == "04_NumOfGears +" ? 1 : -1), 1, kMaxGears);
        // Resizes the list to the new count and fills it from the preferences. Earlier edits
        // survive because each press ends by saving them. A gear that was removed keeps its stored
        // ratio, so adding it again brings that ratio back.
        ReadGearRatios();
    }
    if (name == "00_DEFAULT") {
        // Reloads the fields from the defaults it has just stored, so the saving below writes the
        // new values and not the old ones.
        SetDefaults(carIndex);
    } else if (name == "00_CARSETUP") {
        OpenCarSetup();
    } else if (name == "00_SAVE") {
        CloseCarSetup();
    }
    // Start looks for this mark before it loads a stored set.
    engine::Prefs::Current().SetInt(Key("defaultsSet"), 1);
    SetNewValues();
    SetCarValues();
    SetGUI();
}

// Writes default set n under car n's keys, then reloads and applies. The reload goes by carIndex,
// so calling it for another car stores that car's defaults while this one rereads its own keys. A
// number outside 0 to 3 has no set and is ignored.
void CarSetup::SetDefaults(int n) {
    if (n < 0 || n > 3) return;
    engine::Prefs& prefs = engine::Prefs::Current();
    const std::string car = "Car_" + std::to_string(n) + "_";
    const auto& set = kDefaultSets[static_cast<std::size_t>(n)];
    // The order must match the columns of kDefaultSets, since both are walked with the same index.
    const char* own[] = {"carMass", "springHeightFront", "springHeightRear", "maxTurnAngle", "carPower"};
    for (std::size_t i = 0; i < std::size(own); ++i) prefs.SetFloat(car + own[i], set[i]);
    const std::pair<const char*, float> shared[] = {
        {"springCoefficientFront", 35000}, {"damperCoefficientFront", 3500}, {"springCoefficientRear", 40000},
        {"damperCoefficientRear", 5000}, {"brakesFrontPower", 3500}, {"brakesRearPower", 3500},
        {"tirePressureFactorFront", 1}, {"tirePressureFactorRear", 1}, {"tireForwardFrictionFront", 0.9f},
        {"tireForwardFrictionRear", 0.9f}, {"tireSidewaysFrictionFront", 1.1f}, {"tireSidewaysFrictionRear", 1.1f},
        {"finalGearRatio", 2.75f}};
    for (const auto& [key, value] : shared) prefs.SetFloat(car + key, value);
    prefs.SetInt(car + "automaticTransmission", 0);
    prefs.SetInt(car + "gearCount", 2);
    // Stores all eight ratios although the count is only 2. A third gear added later thus finds
    // 3.5 in slot 4 instead of the fallback of 2.
    for (std::size_t i = 0; i < std::size(kDefaultGearRatios); ++i)
        prefs.SetFloat(car + "gearRatios" + std::to_string(i), kDefaultGearRatios[i]);
    prefs.SetInt(car + "defaultsSet", 1);
    GetCarValues();
    SetCarValues();
}

// Fills the fields only; SetCarValues is what passes them on to the car. A missing key takes its
// default, so a partly stored set still loads completely.
void CarSetup::GetCarValues() {
    const engine::Prefs& prefs = engine::Prefs::Current();
    for (std::size_t i = 0; i < std::size(kFloats); ++i)
        this->*kFloats[i].field = prefs.GetFloat(Key(kFloats[i].key), kFloatDefaults[i]);
    automaticTransmission = prefs.GetInt(Key("automaticTransmission"), 0);
    // A damaged count would size the box past what the buttons and read-outs know.
    gearCount = std::clamp(prefs.GetInt(Key("gearCount"), 6), 1, kMaxGears);
    // Needs the gear count read and limited just above, because that sets the length of the list.
    ReadGearRatios();
}

void CarSetup::ReadGearRatios() {
    const engine::Prefs& prefs = engine::Prefs::Current();
    // Two slots more than the forward gears, for reverse and slot 1: six gears make eight slots, 0
    // to 7.
    gearRatios.assign(static_cast<std::size_t>(gearCount) + 2, 2.0f);
    for (std::size_t i = 0; i < gearRatios.size(); ++i)
        gearRatios[i] = prefs.GetFloat(Key("gearRatios" + std::to_string(i)), 2.0f);
}

// Passes the fields to the body, the four wheels and the vehicle controller, skipping any
// reference the scene leaves unset, and saves them at the end.
void CarSetup::SetCarValues() {
    if (engine::Rigidbody* body = carRigidbody.Get()) body->mass = carMass;
    // Groups what the two wheels of an axle share, so left and right always receive the same
    // values.
    struct Axle {
        Ref<engine::WheelCollider> wheels[2];
        float height, spring, damper, forward, sideways;
    };
    const Axle axles[] = {
        {{wheel_FL, wheel_FR}, springHeightFront, springCoefficientFront, damperCoefficientFront,
         tireForwardFrictionFront, tireSidewaysFrictionFront},
        {{wheel_RL, wheel_RR}, springHeightRear, springCoefficientRear, damperCoefficientRear, tireForwardFrictionRear,
         tireSidewaysFrictionRear},
    };
    for (const Axle& a : axles)
        for (const auto& ref : a.wheels)
            if (engine::WheelCollider* w = ref.Get()) {
                w->suspensionDistance = a.height;
                w->spring = a.spring;
                w->damper = a.damper;
                w->forwardStiffness = a.forward;
                w->sidewaysStiffness = a.sideways;
            }
    if (VehicleController* vc = m_VehicleController.Get()) {
        vc->maxSteeringAngle = maxTurnAngle;
        vc->engineTorque = carPower;
        vc->brakesTorqueFront = brakesFrontPower;
        vc->brakesTorqueRear = brakesRearPower;
        vc->automaticTrans = automaticTransmission == 1;
        vc->gearRatios = gearRatios;
        vc->finalGearRatio = finalGearRatio;
    }
    SetNewValues();
}

// Stores the current fields without marking the set as stored; DoChange and SetDefaults write that
// mark themselves.
void CarSetup::SetNewValues() {
    engine::Prefs& prefs = engine::Prefs::Current();
    for (const FloatValue& v : kFloats) prefs.SetFloat(Key(v.key), this->*v.field);
    prefs.SetInt(Key("automaticTransmission"), automaticTransmission);
    prefs.SetInt(Key("gearCount"), gearCount);
    // Both limits are needed: the authored gearRatios may be longer or shorter than gearCount asks
    // for until ReadGearRatios has sized the list.
    for (std::size_t i = 0; i < gearRatios.size() && i < static_cast<std::size_t>(gearCount) + 2; ++i)
        prefs.SetFloat(Key("gearRatios" + std::to_string(i)), gearRatios[i]);
}

void CarSetup::SetGUI() {
    // Shows 0 for a slot the list does not have, so a short list does not lead to a read past its
    // end.
    auto ratio = [this](std::size_t i) { return i < gearRatios.size() ? gearRatios[i] : 0.0f; };
    if (engine::Text* t = titles1.Get()) {
        t->text = "CAR MASS: " + Fixed(carMass, 0) + "\nSPRING COEFFICIENT F: " + Fixed(springCoefficientFront, 0) +
                  "\nDAMPER COEFFICIENT F: " + Fixed(damperCoefficientFront, 0) +
                  "\nSPRING COEFFICIENT R: " + Fixed(springCoefficientRear, 0) +
                  "\nDAMPER COEFFICIENT R: " + Fixed(damperCoefficientRear, 0) +
                  "\nMAX TURN ANGLE: " + Fixed(maxTurnAngle, 0) + "\nCAR POWER: " + Fixed(carPower, 0) +
                  "\nBRAKES POWER FRONT: " + Fixed(brakesFrontPower, 0) +
                  "\nBRAKES POWER REAR: " + Fixed(brakesRearPower, 0) +
                  "\nTIRE FORWARD FRICTION F: " + Fixed(tireForwardFrictionFront, 2) +
                  "\nTIRE FORWARD FRICTION R: " + Fixed(tireForwardFrictionRear, 2) +
                  "\nTIRE SIDEWAYS FRICTION F: " + Fixed(tireSidewaysFrictionFront, 2) +
                  "\nTIRE SIDEWAYS FRICTION R: " + Fixed(tireSidewaysFrictionRear, 2);
    }
    if (engine::Text* t = titles2.Get()) {
        std::string s = "SPRING HEIGHT F: " + Fixed(springHeightFront, 3) + "\nSPRING HEIGHT R: " +
                        Fixed(springHeightRear, 3) + "\nAUTOMATIC TRANSMISSION: " +
                        (automaticTransmission == 1 ? "True" : "False") +
                        "\nNUMBER OF GEARS: " + std::to_string(gearCount) +
                        "\nFINAL GEAR RATIO: " + Fixed(finalGearRatio, 2) + "\nREVERSE RATIO: " + Fixed(ratio(0), 3) +
                        "\nGEAR RATIO 1: " + Fixed(ratio(2), 3) + "\n";
        // Gear 1 is already written above, so the loop starts at 2. Gear k is read from slot k +
        // 1, which makes gear 2 slot 3.
        for (int k = 2; k <= std::min(gearCount, kMaxGears); ++k)
            s += "GEAR RATIO " + std::to_string(k) + ": " + Fixed(ratio(static_cast<std::size_t>(k) + 1), 3) + "\n";
        t->text = s;
    }
    // Both button lists begin at gear 2, so entry i belongs to gear i + 2. With three gears,
    // entries 0 and 1 show and the rest are hidden.
    for (auto* list : {&gearPlus, &gearMinus})
        for (std::size_t i = 0; i < list->size(); ++i)
            if (engine::Button* b = (*list)[i].Get()) b->gameObject().SetActive(static_cast<int>(i) + 2 <= gearCount);
}

void CarSetup::OpenCarSetup() {
    open_ = true;
    if (engine::GameObject* screen = carSetupScreen.Get()) screen->SetActive(true);
    if (engine::GameObject* controls = carControls.Get()) controls->SetActive(false);
    SetGUI();
    // The game stands still while the screen is open, and it stays so until CloseCarSetup runs.
    engine::Time::SetTimeScale(0);
}

// Neither hides the screen nor saves. After "00_SAVE" the saving is done by the rest of DoChange.
void CarSetup::CloseCarSetup() {
    open_ = false;
    if (engine::GameObject* controls = carControls.Get()) controls->SetActive(true);
    // Returns to normal speed, not to whatever scale was in force before the screen opened.
    engine::Time::SetTimeScale(1);
}

void CarSetup::HideCarSetupScreen() {
    if (engine::GameObject* screen = carSetupScreen.Get()) screen->SetActive(false);
}
