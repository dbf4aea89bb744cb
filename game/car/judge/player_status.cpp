/*
 * Judges a burnout and keeps the health of the car that performs it. Each frame, Update turns
 * engine load into temperature, bursts tyres whose health has run out and refreshes the display;
 * each physics step, FixedUpdate counts spins and rebuilds the score from its parts. The two paths
 * meet in shared flags: the frame path sets engineBlown, tiresPopped and usedReverse, and DoScore
 * turns them into points and popups. HaltScore shows one popup at a time, but points do not depend
 * on it appearing. Score zones restart the parts on entry and submit the total on exit.
 */
#include "game/car/judge/player_status.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/particle_system.h"
#include "engine/text/number_format.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/burnout_rules.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/pad_use_script.h"

namespace {

// Wheel numbers index the health list in CalculateTiresHealth and the parts table in BurstTyre, so
// both must keep this order. The loop from FL to RR also needs the values to stay consecutive.
enum { FL, FR, RL, RR };

// A missing image counts as hidden, so PopupShowing is false on a car without a display.
bool Shown(const engine::Image* image) { return image && image->gameObject().activeSelf(); }

void Show(engine::Image* image, bool shown) {
    if (image) image->gameObject().SetActive(shown);
}

}  // namespace

// The texts stand in the order of the Popup enum, from kTip at 0 to kLaunch at 8. A number outside
// that range gives an empty text instead of reading past the array.
const char* PlayerStatus::PopupText(int popup) {
    static constexpr std::array<const char*, kPopupCount> texts = {
        "TIP!", "DONUT!", "OUCH!", "BACK?!?!", "BOOM!", "SMOKE!", "SO CLOSE!", "COOKED IT!", "LAUNCH!"};
    return popup >= 0 && popup < kPopupCount ? texts[static_cast<std::size_t>(popup)] : "";
}

// The car's ID must be in CarDetails before this runs, since the saved slap level is read under a
// key built from it. With nothing saved the level is 0, and a stored value outside 0..4 is
// clamped.
void PlayerStatus::Start() {
    engineSteamAmount = 30;
    tireHealth_FL = tireHealth_FR = tireHealth_RL = tireHealth_RR = 100;
    forwardSlipFrontStart = 1;
    sideSlipFrontStart = 1.15f;
    forwardSlipRearStart = 2;
    sideSlipRearStart = 1;
    CarController = GetComponent<VehicleController>();
    Show(ScoreImage, false);
    // The total that unlocks tyre fire is drawn anew at each start; SumScore compares the score
    // with it.
    TyreFireScoreRequirement = engine::Random::Current().Range(30000, 40000);
    CurrentTypeSlapLevel = engine::Mathf::Clamp(engine::Prefs::Current().GetInt(TyreSlapKey(), 0), 0, 4);
}

// Gives each car its own saved level. Cars without a CarDetails would share one, as their key has
// no ID part.
std::string PlayerStatus::TyreSlapKey() const {
    const CarDetails* details = GetComponent<CarDetails>();
    return "TyreSlapLevel|" + (details ? details->CarID : std::string());
}

bool PlayerStatus::PopupShowing() const { return Shown(ScoreImage.Get()); }

void PlayerStatus::Update() {
    const VehicleController* car = CarController.Get();
    // Heat, wear and display rest while the car is disabled, but the zone timer below keeps
    // running. The display comes last so that it shows this frame's temperature and tyre healths.
    if (car && car->CarEnabled) {
        CalculateEngineTemperature();
        CalculateTiresHealth();
        SetGUI();
    }
    if (multiplayerScoreActive) {
        multiplayerTimer -= engine::Time::deltaTime();
        // Running out of time stops the scoring but leaves the zone active, so OnTriggerExit still
        // submits the score reached by then.
        if (multiplayerTimer < 0) doScore = false;
    }
}

void PlayerStatus::FixedUpdate() {
    // Spins are counted even while scoring is off, and before DoScore, so a spin completed in this
    // step can earn its donut points in the same step.
    CountSpins();
    if (doScore) DoScore();
}

// ---- engine and tyres ----

void PlayerStatus::CalculateEngineTemperature() {
    const float dt = engine::Time::deltaTime();
    // Once the engine is blown the rate no longer applies, and the temperature stays where it was.
    if (!engineBlown) engineTemperature += burnout::EngineTemperatureRate(engineTempFactor, engineTempModifier) * dt;
    engineTemperature = engine::Mathf::Clamp(engineTemperature, 0.0f, 100.0f);
    // The test on engineBlown makes this a single event: the steam starts once, on the frame that
    // reaches 99.
    if (engineTemperature >= 99 && !engineBlown) {
        engineBlown = true;
        if (engineSteam) engineSteam->Play();
    }
    // From full coolant, 30 units lost at 2 per second reach the limit of 5 after 12.5 s, and the
    // engine is dead a little more than 2 s after that.
    if (engineBlown && !waterWasted) {
        engineSteamAmount -= 2 * dt;
        if (engine::ParticleSystem* steam = engineSteam.Get()) {
            // The steam thins as the coolant goes: its start speed falls from 3 at 30 units to 0.5
            // at 5.
            steam->rateOverTime = engineSteamAmount;
            steam->startSpeed = engineSteamAmount / 10;
        }
        if (engineSteamAmount <= 5) {
            if (engineSteam) engineSteam->Stop();
            // Setting this closes the branch, so smoke and fire start once and the recorded time
            // is not overwritten on later frames.
            waterWasted = true;
            waterWastedTime = engine::Time::time();
            if (engineSmoke) engineSmoke->Play();
            if (engineFire) engineFire->Play();
        }
    }
    if (waterWasted && engine::Time::time() - waterWastedTime > 2) engineDead = true;
}

void PlayerStatus::CalculateTiresHealth() {
    std::array<float*, 4> health = {&tireHealth_FL, &tireHealth_FR, &tireHealth_RL, &tireHealth_RR};
    // Clamping first, through pointers to the members themselves, means BurstTyre is handed a
    // health within 0..5.
    for (float* h : health) *h = engine::Mathf::Clamp(*h, 0.0f, 100.0f);
    // A worn tyre comes here every frame until it is repaired, so BurstTyre has to bear repeated
    // calls.
    for (int wheel = FL; wheel <= RR; ++wheel)
        if (*health[static_cast<std::size_t>(wheel)] <= 5) BurstTyre(wheel, *health[static_cast<std::size_t>(wheel)]);

    VehicleController* car = CarController.Get();
    // Goes on only when both rear tyres are gone and the level has not yet been raised for this
    // pair. RestoreTyres clears the three flags, which allows the next raise.
    if (!car || tirePoppedLeft != 1 || tirePoppedRight != 1 || tirePoppedApplied != 0) return;
    // The scene's name only once both rear tyres are gone: not a look-up every frame.
    const std::string& scene = engine::SceneManager::GetActiveSceneName();
    const bool freeRoam = scene.find("Practice Arena") != std::string::npos || scene.find("Freeroam") != std::string::npos;
    if (freeRoam) {
        engine::Prefs& prefs = engine::Prefs::Current();
        // The level stops at 4: 2 becomes 3, while 4 stays 4. It is then read back and clamped,
        // and the judge and the car both take that value.
        prefs.SetInt(TyreSlapKey(), std::min(car->TyreSlapLevel + 1, 4));
        CurrentTypeSlapLevel = engine::Mathf::Clamp(prefs.GetInt(TyreSlapKey(), 0), 0, 4);
        car->TyreSlapLevel = CurrentTypeSlapLevel;
        car->TyreSlapVisibility();
        tirePoppedApplied = 1;
    }
}

// The mesh's active state tells the first call for a burst from the later ones: the first hides
// the tyre, plays the pop and records the grip, while later calls rewrite the reduced grip and,
// under load, draw a new rim radius. RestoreWheel undoes the burst from the recorded values.
void PlayerStatus::BurstTyre(int wheel, float health) {
    // Member pointers let one body serve four wheels: for RL, this->*p.radius is originalRadiusRL.
    struct WheelParts {
        Ref<engine::WheelPhysics> PlayerStatus::* collider;
        Ref<engine::Transform> PlayerStatus::* mesh;
        float PlayerStatus::* radius;
        float PlayerStatus::* slipF;
        float PlayerStatus::* slipS;
    };
    static constexpr std::array<WheelParts, 4> parts = {{
        {&PlayerStatus::wheelColl_FL, &PlayerStatus::tireMesh_FL, &PlayerStatus::originalRadiusFL,
         &PlayerStatus::originalSlipCoefFL_F, &PlayerStatus::originalSlipCoefFL_S},
        {&PlayerStatus::wheelColl_FR, &PlayerStatus::tireMesh_FR, &PlayerStatus::originalRadiusFR,
         &PlayerStatus::originalSlipCoefFR_F, &PlayerStatus::originalSlipCoefFR_S},
        {&PlayerStatus::wheelColl_RL, &PlayerStatus::tireMesh_RL, &PlayerStatus::originalRadiusRL,
         &PlayerStatus::originalSlipCoefRL_F, &PlayerStatus::originalSlipCoefRL_S},
        {&PlayerStatus::wheelColl_RR, &PlayerStatus::tireMesh_RR, &PlayerStatus::originalRadiusRR,
         &PlayerStatus::originalSlipCoefRR_F, &PlayerStatus::originalSlipCoefRR_S},
    }};
    const WheelParts& p = parts[static_cast<std::size_t>(wheel)];
    engine::WheelPhysics* collider = (this->*p.collider).Get();
    if (!collider) return;
    // The factor is the square of the rpm share: 4000 of 8000 rpm gives 0.25 and drops the wheel
    // to its rim, while 2000 gives 0.0625 and leaves the radius alone. The full radius must be
    // recorded before it is overwritten, and the test for 0 keeps a later frame from recording the
    // rim's radius in its place.
    if (engineTempFactor > 0.1f) {
        if (this->*p.radius == 0) this->*p.radius = collider->tireRadius;
        // The rim rides on the ground.
        collider->tireRadius = engine::Random::Current().Range(0.25f, 0.26f);
    }
    engine::Transform* mesh = (this->*p.mesh).Get();
    if (mesh && mesh->gameObject().activeSelf()) {
        mesh->gameObject().SetActive(false);
        if (const VehicleController* car = CarController.Get())
            if (car->tirePopSound) car->tirePopSound->Play();
        // A tyre that burst with the engine off load must still be repairable,
        // and repair restores only a recorded radius.
        if (this->*p.radius == 0) this->*p.radius = collider->tireRadius;
        // The grip has to be recorded before the burst values are written below, or a repair would
        // bring back the burst grip. Where a grip is missing, 1 is recorded.
        this->*p.slipF = collider->forwardGrip ? collider->forwardGrip->slipCoefficient : 1;
        this->*p.slipS = collider->sideGrip ? collider->sideGrip->slipCoefficient : 1;
    }
    const bool front = wheel == FL || wheel == FR;
    if (collider->forwardGrip)
        collider->forwardGrip->slipCoefficient =
            burnout::BurstForwardSlip(front ? forwardSlipFrontStart : forwardSlipRearStart, health, front);
    if (collider->sideGrip)
        collider->sideGrip->slipCoefficient = burnout::BurstSideSlip(front ? sideSlipFrontStart : sideSlipRearStart, health);
    // Rear tyres alone set the popped flags, so a burst front tyre brings no tyre points and does
    // not raise the slap level.
    if (!front) {
        tiresPopped = 1;
        (wheel == RL ? tirePoppedLeft : tirePoppedRight) = 1;
    }
}

void PlayerStatus::RestoreWheel(int wheel) {
    // Repairs a wheel whose tyre is hidden and whose radius was recorded; a tyre still visible
    // keeps its present values. The recorded radius is not cleared, so the next burst uses it
    // again instead of measuring anew.
    auto restore = [](engine::WheelPhysics* collider, engine::Transform* mesh, float& radius, float slipF, float slipS) {
        if (!collider || radius == 0 || !mesh || mesh->gameObject().activeSelf()) return;
        collider->tireRadius = radius;
        mesh->gameObject().SetActive(true);
        if (collider->forwardGrip) collider->forwardGrip->slipCoefficient = slipF;
        if (collider->sideGrip) collider->sideGrip->slipCoefficient = slipS;
    };
    switch (wheel) {
        case RR: restore(wheelColl_RR, tireMesh_RR, originalRadiusRR, originalSlipCoefRR_F, originalSlipCoefRR_S); break;
        case RL: restore(wheelColl_RL, tireMesh_RL, originalRadiusRL, originalSlipCoefRL_F, originalSlipCoefRL_S); break;
        case FR: restore(wheelColl_FR, tireMesh_FR, originalRadiusFR, originalSlipCoefFR_F, originalSlipCoefFR_S); break;
        case FL: restore(wheelColl_FL, tireMesh_FL, originalRadiusFL, originalSlipCoefFL_F, originalSlipCoefFL_S); break;
        default: break;
    }
}

// Repairs the rear pair and makes its burst flags ready for another one. tiresPoppedScore stays
// set, so a second burst after the repair brings no further tyre points or popup.
void PlayerStatus::RestoreTyres() {
    tiresPopped = 0;
    CurrentScore = 0;
    tirePoppedLeft = tirePoppedRight = 0;
    tirePoppedApplied = 0;
    // The healths must rise together with the wheels: at 5 or less, the next CalculateTiresHealth
    // would burst the tyres again.
    tireHealth_RL = tireHealth_RR = 100;
    // SumScore can set the hit flag again at the next scoring step if the total is still above the
    // requirement.
    if (VehicleController* car = CarController.Get()) {
        car->TyreFireEnabled = 0;
        car->TyreFireScoreHit = 0;
        car->TyreFireEnabledForLevel = 0;
    }
    RestoreWheel(RR);
    RestoreWheel(RL);
}

// Front tyres set no popped flags, so here only their healths and wheels need resetting.
void PlayerStatus::RestoreFrontTyres() {
    tireHealth_FL = tireHealth_FR = 100;
    RestoreWheel(FR);
    RestoreWheel(FL);
}

// ---- display ----

void PlayerStatus::SetTyreIcon(engine::Image* icon, float health) const {
    if (!icon) return;
    // Green gives way to red with wear: health 75 makes red 0.25 and green 0.75. At 5 or less, the
    // limit at which a tyre bursts, the icon turns black.
    icon->color = health <= 5 ? engine::Color{0, 0, 0, 1} : engine::Color{1 - health / 100, health / 100, 0, 1};
}

void PlayerStatus::SetGUI() {
    engine::Text* gear = tachometerGear.Get();
    // The gear text decides whether the display is driven at all: without it nothing below runs,
    // including the note of reverse use.
    if (!gear) return;
    const VehicleController* car = CarController.Get();
    // gearinternal holds the gear last written, with -1 for reverse, so the text is set on a
    // change. The start value -1000 of lastShownGear_ forces the first write, because both gears
    // begin at 0 and would look unchanged.
    if (isReverse || currentGear == -1) {
        if (gearinternal != -1) gear->text = "R";
        gearinternal = -1;
        // Reversing in the first 20 s costs nothing. With a start of 120 and a timer of 95, 25 s
        // have passed and DoScore will charge for it.
        if (ExtTimerStart - ExtTimer > 20) usedReverse = true;
    } else if (currentGear != gearinternal || lastShownGear_ == -1000) {
        gearinternal = currentGear;
        gear->text = std::to_string(currentGear + 1);
    }
    lastShownGear_ = gearinternal;
    if (car) {
        // Speeds are compared as whole numbers, so going from 42.1 to 42.3 does not format the
        // text again.
        const int speed = engine::Mathf::RoundToInt(car->wheelSpeed);
        if (speed != speedinternal || lastShownSpeed_ == -1000) {
            speedinternal = speed;
            lastShownSpeed_ = speed;
            if (tachometerSpeed) tachometerSpeed->text = engine::FormatNumber(car->wheelSpeed, "f0");
        }
    }
    if (tachometerDrive) tachometerDrive->text = driveTrain;
    const auto turnAboutZ = [](engine::Transform& needle, float degrees) { needle.SetLocalEulerAngles({0, 0, degrees}); };
    // rpmAngle spans 240 degrees, so the needle goes from -180 at rest to -420 at maximum rpm. The
    // temperature needle below turns one degree for each unit of heat.
    if (tachometerNeedle) tachometerTurn_.Apply(tachometerNeedle->transform(), -180 - rpmAngle, turnAboutZ);
    if (TempNeedle) temperatureTurn_.Apply(TempNeedle->transform(), -engineTemperature, turnAboutZ);
    SetTyreIcon(TyreFrontLeft, tireHealth_FL);
    SetTyreIcon(TyreFrontRight, tireHealth_FR);
    SetTyreIcon(TyreRearLeft, tireHealth_RL);
    SetTyreIcon(TyreRearRight, tireHealth_RR);
    if (engine::Text* score = ScoreText.Get()) {
        const ShownNumber shown = ShownNumber::Of(CurrentScore);
        // An empty stored text means that nothing has been formatted yet. Without that test a
        // first score of 0 would equal the default shownScore_ and no figure would be written.
        if (shownScoreText_.empty() || !(shown == shownScore_)) {
            shownScoreText_ = engine::FormatNumber(CurrentScore, "f0");
            shownScore_ = shown;
        }
        // Judges of several cars may share one display: each writes its own figure.
        if (score->text != shownScoreText_) score->text = shownScoreText_;
    }
}

PlayerStatus::ShownNumber PlayerStatus::ShownNumber::Of(float value) {
    // What "f0" prints depends only on the sign and the value rounded half to even,
    // as printf rounds it; anything not finite is formatted every time.
    if (!std::isfinite(value)) return {std::signbit(value), std::numeric_limits<double>::quiet_NaN()};
    // 1233.6 and 1234.4 both round to 1234, so the stored text serves for both. The sign is kept
    // apart because -0.4 and 0.4 round to the same size but print differently.
    return {std::signbit(value), std::nearbyint(std::fabs(static_cast<double>(value)))};
}

// ---- scoring ----

void PlayerStatus::CountSpins() {
    switch (burnout::HeadingQuadrant(transform().eulerAngles().y)) {
        case 0: hit0 = 1; break;
        case 1: hit90 = 1; break;
        case 2: hit180 = 1; break;
        default: hit270 = 1; break;
    }
    // A spin is complete once all four quadrants have been seen, in whatever order and however
    // long it took. The flags are cleared together, and the next step marks the quadrant the car
    // is then in.
    if (hit0 && hit90 && hit180 && hit270) {
        hit0 = hit90 = hit180 = hit270 = 0;
        ++Spins;
    }
}

// Raises from the level passed in, not from the one the car holds, and stops at 4. The saved value
// is what Start reads for the same car ID.
void PlayerStatus::AddSlapLevel(int level) {
    const int raised = std::min(level + 1, 4);
    if (VehicleController* car = CarController.Get()) car->TyreSlapLevel = raised;
    engine::Prefs::Current().SetInt(TyreSlapKey(), raised);
}

// Most event parts are compared with what their counts are worth now, and a difference asks for a
// popup and sets the new value. A HitCount of 3 is worth -750, so a part standing at -500 triggers
// the popup and then rests until the next hit. Points are set even if another popup holds the
// image. Smoke is added up step by step instead, and the sum comes last so that it includes this
// step.
void PlayerStatus::DoScore() {
    VehicleController* car = CarController.Get();
    if (!car) return;
    // Opens the launch window between 15 and 16 s and the tip-in window between 25 and 26 s,
    // limits excluded.
    const float elapsed = ExtTimerStart - ExtTimer;
    const float dt = engine::Time::fixedDeltaTime();

    // Guards the index into gearRatios; with a gear outside the list the factor falls back to 1.
    if (car->currentGear < 0 || car->currentGear >= static_cast<int>(car->gearRatios.size())) {
        GearAdjustment = 1;
    } else {
        const engine::WheelPhysics* rl = car->wheelCollider_RL.Get();
        GearAdjustment = burnout::GearAdjustment(currentGear, rl ? rl->tireRadius : 0, car->engineRPM,
                                                 car->gearRatios[static_cast<std::size_t>(car->currentGear)],
                                                 car->finalGearRatio);
    }
    auto slipOf = [](const engine::WheelPhysics* w) {
        // A missing wheel or grip counts as no slip.
        return w && w->forwardGrip ? w->forwardGrip->slip : 0.0f;
    };
    const float slip = burnout::SmokeSlip(slipOf(car->wheelCollider_RL.Get()), slipOf(car->wheelCollider_RR.Get()),
                                          car->engineTorque + car->engineTorqueEXTRA);

    // Event parts are worked out only with a popup image wired. The order of the tests also
    // settles which popup appears when several events fall in one step, as later requests find the
    // image taken.
    if (ScoreImage) {
        if (tiresPopped == 1 && tiresPoppedScore == 0) {
            HaltScore(kBoom, PopupText(kBoom));
            tiresPoppedScore = 1;
            CurrentScoreTyres = 10000;
            engine::Prefs& prefs = engine::Prefs::Current();
            prefs.SetInt("Tyres Destroyed", prefs.GetInt("Tyres Destroyed", 0) + 2);
            AddSlapLevel(CurrentTypeSlapLevel);
        }
        // A part of 0 means not yet charged, so the penalty itself keeps this from repeating in
        // the next step. The reverse penalty works the same way.
        if (engineBlown && CurrentScoreEngine == 0) {
            HaltScore(kCooked, PopupText(kCooked));
            CurrentScoreEngine = -10000;
            engine::Prefs& prefs = engine::Prefs::Current();
            prefs.SetInt("Engines Destroyed", prefs.GetInt("Engines Destroyed", 0) + 1);
        }
        if (usedReverse && CurrentScoreReverse == 0) {
            HaltScore(kBack, PopupText(kBack));
            CurrentScoreReverse = -5000;
        }
        if (CurrentScoreTaps > -250.0f * car->HitCount) {
            HaltScore(kOuch, PopupText(kOuch));
            CurrentScoreTaps = -250.0f * car->HitCount;
        }
        if (CurrentScoreCloseCalls < 1000.0f * car->CloseCallCount) {
            HaltScore(kSoClose, PopupText(kSoClose));
            CurrentScoreCloseCalls = 1000.0f * car->CloseCallCount;
        }
        if (CurrentScoreDonuts < 300.0f * Spins) {
            HaltScore(kDonut, PopupText(kDonut));
            CurrentScoreDonuts = 300.0f * Spins;
        }
        // Runs at every step of this second, so the last step in the window decides: 4000 points
        // of smoke at that moment make a tip-in of 8000.
        if (elapsed > 25 && elapsed < 26) {
            HaltScore(kTip, PopupText(kTip));
            TipInComplete = 1;
            CurrentScoreTipIn = 2 * CurrentScoreSmoke;
        }
        // Set from the counter rather than added to, so repeating it every step is harmless: a
        // counter of 3 gives 1500.
        if (elapsed > 25) CurrentScorePadUse = 500.0f * car->PadUseCounter;
        // One step with the revs in range is enough, as leaving the range afterwards does not take
        // the 2000 back.
        if (elapsed > 15 && elapsed < 16 && car->engineRPM > 4500 && car->engineRPM < 5000) {
            HaltScore(kLaunch, PopupText(kLaunch));
            CurrentScoreLaunch = 2000;
        }
    }
    // The launch zone goes with its window on every display, popups or not.
    if (elapsed > 15 && elapsed < 16) Show(tachometerLaunchZone, false);
    // The slip must exceed 30 here. LastScoreWasSmoke keeps steady smoke from repeating its popup
    // until another kind has been asked for.
    if (car->CarEnabled && LastScoreWasSmoke == 0 && ScoreImage && !PopupShowing() && slip / 6 > 5) {
        HaltScore(kSmoke, PopupText(kSmoke));
        LastScoreWasSmoke = 1;
    }
    // The body's speed, not the wheels'; without a rigidbody the car counts as standing still.
    const float bodySpeed = car->carRigidbody ? car->carRigidbody->velocity().magnitude() : 0.0f;
    CurrentScoreSmoke += burnout::SmokeGain(slip, bodySpeed, GearAdjustment, dt);
    SumScore();
}

// Rebuilds the total instead of adding to it, so a part that is rewritten or zeroed takes effect
// at once. The total must pass the requirement, not just equal it, and the hit flag stays set here
// even if penalties later pull the total down.
void PlayerStatus::SumScore() {
    CurrentScore = CurrentScoreTyres + CurrentScoreDonuts + CurrentScoreSmoke + CurrentScoreTipIn +
                   CurrentScoreCloseCalls + CurrentScoreTaps + CurrentScoreEngine + CurrentScoreReverse +
                   CurrentScoreLaunch + CurrentScorePadUse;
    if (CurrentScore > static_cast<float>(TyreFireScoreRequirement))
        if (VehicleController* car = CarController.Get()) car->TyreFireScoreHit = 1;
}

// ---- popups ----

void PlayerStatus::HaltScore(int popup, std::string text) {
    // Cleared before the early return, so an event whose popup is refused still lets the smoke
    // popup come again.
    if (text != PopupText(kSmoke)) LastScoreWasSmoke = 0;
    // A popup that finds the image busy is dropped, not queued.
    if (!ScoreImage || PopupShowing()) return;
    StartCoroutine(PopupSequence(popup, std::move(text)));
}

// Shows a popup, waits 1.5 s and hides it. The active image makes PopupShowing true for that time,
// which keeps HaltScore from starting a second sequence. The text is passed by value so that it
// lives in the coroutine's own frame.
engine::Routine PlayerStatus::PopupSequence(int popup, std::string text) {
    engine::Image* image = ScoreImage.Get();
    if (!image) co_return;
    const int x = engine::Random::Current().Range(-100, 100);
    image->transform().SetLocalPosition({static_cast<float>(x), 200, 0});
    // A number with no sprite in the list leaves the previous picture in place.
    if (engine::Image* inner = ScoreImageInner.Get())
        if (const ImageArray* sprites = image->GetComponent<ImageArray>())
            if (popup >= 0 && popup < static_cast<int>(sprites->Images.size()))
                inner->sprite = sprites->Images[static_cast<std::size_t>(popup)];
    if (engine::Text* inner = ScoreTextInner.Get()) inner->text = text;
    Show(image, true);
    if (engine::AudioSource* sound = image->GetComponent<engine::AudioSource>()) sound->Play();
    co_await engine::WaitForSeconds(1.5f);
    // The reference is read again because the image may have gone or been replaced during the
    // wait.
    if (engine::Image* shown = ScoreImage.Get()) {
        Show(shown, false);
        if (engine::AudioSource* sound = shown->GetComponent<engine::AudioSource>()) sound->Stop();
    }
}

// ---- score zones ----

void PlayerStatus::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("ScoreZone")) return;
    // The parts go back to 0 because SumScore would otherwise carry points earned outside into the
    // zone's total.
    CurrentScoreTyres = CurrentScoreDonuts = CurrentScoreSmoke = CurrentScoreTipIn = CurrentScoreCloseCalls =
        CurrentScoreTaps = CurrentScoreEngine = CurrentScoreReverse = CurrentScoreLaunch = CurrentScorePadUse = 0;
    multiplayerScoreActive = true;
    // The timer of an earlier zone may have switched this off.
    doScore = true;
    multiplayerTimer = 30;
    EventLinks().ZoneScoring(true);
}

void PlayerStatus::OnTriggerExit(engine::Collider& other) {
    // Without an active run nothing is submitted, so one entry gives at most one submission.
    if (!other.gameObject().CompareTag("ScoreZone") || !multiplayerScoreActive) return;
    SubmitMultiplayerScore(other.gameObject().name);
    multiplayerScoreActive = false;
    EventLinks().ZoneScoring(false);
}

// Sends the total of the last scoring step; once the time has run out, that is the total reached
// when scoring stopped.
void PlayerStatus::SubmitMultiplayerScore(const std::string& zoneName) {
    EventLinks().SubmitMultiplayerScore(zoneName, CurrentScore);
}

ENGINE_REGISTER_COMPONENT(ImageArray) { type.Field<&ImageArray::Images>("Images"); }

// The names are separate strings, so renaming a member does not rename its entry. Burst records,
// quadrant flags and the zone timer are not registered.
ENGINE_REGISTER_COMPONENT(PlayerStatus) {
    using P = PlayerStatus;
    type.Field<&P::rpmAngle>("rpmAngle")
        .Field<&P::currentGear>("currentGear")
        .Field<&P::currentVelocity>("currentVelocity")
        .Field<&P::isReverse>("isReverse")
        .Field<&P::driveTrain>("driveTrain")
        .Field<&P::engineTempFactor>("engineTempFactor")
        .Field<&P::engineTempModifier>("engineTempModifier")
        .Field<&P::GearAdjustment>("GearAdjustment")
        .Field<&P::tachometerSpeed>("tachometerSpeed")
        .Field<&P::tachometerGear>("tachometerGear")
        .Field<&P::tachometerDrive>("tachometerDrive")
        .Field<&P::tachometerNeedle>("tachometerNeedle")
        .Field<&P::tachometerLaunchZone>("tachometerLaunchZone")
        .Field<&P::healthStatus>("healthStatus")
        .Field<&P::TempNeedle>("TempNeedle")
        .Field<&P::engineTemperature>("engineTemperature")
        .Field<&P::engineSteam>("engineSteam")
        .Field<&P::engineSteamAmount>("engineSteamAmount")
        .Field<&P::engineSmoke>("engineSmoke")
        .Field<&P::engineFire>("engineFire")
        .Field<&P::CurrentScore>("CurrentScore")
        .Field<&P::CurrentScoreTyres>("CurrentScoreTyres")
        .Field<&P::CurrentScoreDonuts>("CurrentScoreDonuts")
        .Field<&P::CurrentScoreSmoke>("CurrentScoreSmoke")
        .Field<&P::CurrentScoreTipIn>("CurrentScoreTipIn")
        .Field<&P::CurrentScoreCloseCalls>("CurrentScoreCloseCalls")
        .Field<&P::CurrentScoreTaps>("CurrentScoreTaps")
        .Field<&P::CurrentScoreEngine>("CurrentScoreEngine")
        .Field<&P::CurrentScoreReverse>("CurrentScoreReverse")
        .Field<&P::CurrentScoreLaunch>("CurrentScoreLaunch")
        .Field<&P::CurrentScorePadUse>("CurrentScorePadUse")
        .Field<&P::ScoreText>("ScoreText")
        .Field<&P::ScoreImage>("ScoreImage")
        .Field<&P::ScoreImageInner>("ScoreImageInner")
        .Field<&P::ScoreTextInner>("ScoreTextInner")
        .Field<&P::tireHealth_FL>("tireHealth_FL")
        .Field<&P::tireHealth_FR>("tireHealth_FR")
        .Field<&P::tireHealth_RL>("tireHealth_RL")
        .Field<&P::tireHealth_RR>("tireHealth_RR")
        .Field<&P::TyreFrontRight>("TyreFrontRight")
        .Field<&P::TyreFrontLeft>("TyreFrontLeft")
        .Field<&P::TyreRearRight>("TyreRearRight")
        .Field<&P::TyreRearLeft>("TyreRearLeft")
        .Field<&P::tireMesh_FL>("tireMesh_FL")
        .Field<&P::tireMesh_FR>("tireMesh_FR")
        .Field<&P::tireMesh_RL>("tireMesh_RL")
        .Field<&P::tireMesh_RR>("tireMesh_RR")
        .Field<&P::wheelColl_FL>("wheelColl_FL")
        .Field<&P::wheelColl_FR>("wheelColl_FR")
        .Field<&P::wheelColl_RL>("wheelColl_RL")
        .Field<&P::wheelColl_RR>("wheelColl_RR")
        .Field<&P::engineBlown>("engineBlown")
        .Field<&P::engineDead>("engineDead")
        .Field<&P::waterWasted>("waterWasted")
        .Field<&P::usedReverse>("usedReverse")
        .Field<&P::tiresPopped>("tiresPopped")
        .Field<&P::tiresPoppedScore>("tiresPoppedScore")
        .Field<&P::CarController>("CarController")
        .Field<&P::ExtTimer>("ExtTimer")
        .Field<&P::ExtTimerStart>("ExtTimerStart")
        .Field<&P::TipInComplete>("TipInComplete")
        .Field<&P::Spins>("Spins")
        .Field<&P::CurrentTypeSlapLevel>("CurrentTypeSlapLevel")
        .Field<&P::doScore>("doScore")
        .Method<&P::RestoreTyres>("RestoreTyres")
        .Method<&P::RestoreFrontTyres>("RestoreFrontTyres");
}

ENGINE_REGISTER_COMPONENT(PadUseScript) { type.Field<&PadUseScript::Multiplier>("Multiplier"); }
