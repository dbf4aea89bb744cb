/*
 * Tests for the small components on a car: gauges, the features button, the waving driver, the
 * anti-roll bar and the tilting axle. Most tests build a tiny scene, write the values a component
 * reads, step the engine some frames and compare the outcome with hand-worked numbers or with a
 * twin that lacks the component. The fixtures construct their engine before the objects, because
 * engine state is global. The first frame matters: by its end the components have looked up their
 * neighbours. The last test repeats several checks on a complete authored car.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_animator.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_pieces.h"
#include "tests/game/car/drive_fixture.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

engine::EngineSettings StepSettings() {
    engine::EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

// q and -q are the same rotation, so the sign of the dot product is dropped. The dot is the cosine
// of half the angle between them: 0.99999 lets through about half a degree.
bool SameRotation(Quat a, Quat b) { return std::abs(Quat::Dot(a, b)) > 0.99999f; }

// A car root whose driving model is switched off, so that the gauges read the
// values the test writes; the gauges sit in a child cluster.
struct Dashboard {
    // The gauges sit two levels under the car, so a search of the direct parent alone would miss
    // the driving model. Both needles start tilted by 10 about x and 20 about z, which lets the
    // tests see that these angles survive a turn about y.
    Dashboard() : engine(StepSettings()) {
        GameObject* root = GameObject::Create("Car");
        car = root->AddComponent<VehicleController>();
        car->SetEnabled(false);
        GameObject* cluster = GameObject::Create("Dashboard");
        cluster->transform().SetParent(&root->transform(), false);
        GameObject* digitObject = GameObject::Create("GearDigit");
        digitObject->transform().SetParent(&cluster->transform(), false);
        digit = digitObject->AddComponent<GaugeDigital>();
        digit->gearText = digitObject->AddComponent<engine::TextMesh>();
        GameObject* revObject = GameObject::Create("RevNeedle");
        revObject->transform().SetParent(&cluster->transform(), false);
        revObject->transform().SetLocalEulerAngles({10, 0, 20});
        rev = revObject->AddComponent<GaugeNeedle>();
        GameObject* speedObject = GameObject::Create("SpeedNeedle");
        speedObject->transform().SetParent(&cluster->transform(), false);
        speedObject->transform().SetLocalEulerAngles({10, 0, 20});
        speed = speedObject->AddComponent<GaugeNeedleSpeed>();
    }

    engine::Engine engine;
    VehicleController* car = nullptr;
    GaugeDigital* digit = nullptr;
    GaugeNeedle* rev = nullptr;
    GaugeNeedleSpeed* speed = nullptr;
};

TEST(Gauges, FindTheDrivingModelAmongTheirParents) {
    Dashboard d;
    d.engine.RunFrames(1);
    EXPECT_EQ(d.digit->vehicleController.Get(), d.car);
    EXPECT_EQ(d.rev->vehicleController.Get(), d.car);
    EXPECT_EQ(d.speed->vehicleController.Get(), d.car);
}

TEST(Gauges, GearDigitShowsTheGearAndIsRewrittenOnlyOnAChange) {
    Dashboard d;
    // Set before the first frame, so the digit takes 3 as its starting gear and has no change to
    // write.
    d.car->currentGear = 3;
    d.engine.RunFrames(1);
    EXPECT_EQ(d.digit->currentgear, 3);
    EXPECT_EQ(d.digit->gearText->text, "") << "the gear at start is taken as shown";

    struct Case { int gear; const char* shown; };
    // Each gear differs from the one before, so each case is a change. Gear 0 comes after 2, so
    // its blank is seen to replace a digit.
    for (const Case c : {Case{1, "1"}, Case{2, "2"}, Case{0, ""}, Case{5, "5"}}) {
        d.car->currentGear = c.gear;
        d.engine.RunFrames(1);
        EXPECT_EQ(d.digit->gearText->text, c.shown) << "gear " << c.gear;
        EXPECT_EQ(d.digit->currentgear, c.gear);
    }
    // A text that no gear produces shows whether the digit writes at all: three more frames in
    // gear 5 must not bring "5" back.
    d.digit->gearText->text = "kept";
    d.engine.RunFrames(3);
    EXPECT_EQ(d.digit->gearText->text, "kept") << "same gear: the text is left alone";
}

TEST(Gauges, NeedlesTurnAboutYByTheirRatio) {
    struct Case { float rpm, maxRpm, gaugeSpeed; int maxAngle; float revRatio, revAngle, speedAngle; };
    // The angle is the ratio times MaxAngle. Rev: 6000 / 8000 = 0.75, times 180 is 135. Speed is
    // measured against 220 and not clamped: 275 / 220 = 1.25, times 180 is 225. With a maxRPM of 0
    // there is nothing to divide by, and the ratio expected is 0.
    const Case cases[] = {
        {8200, 8200, 220, 240, 1, 240, 240},         // full scale on both
        {4100, 8200, 110, 240, 0.5f, 120, 120},
        {0, 8200, 0, 240, 0, 0, 0},
        {6000, 8000, 275, 180, 0.75f, 135, 225},     // the speed needle passes full scale
        {3000, 0, 55, 240, 0, 0, 60},                // no rev limit: the rev needle rests
    };
    for (const Case& c : cases) {
        Dashboard d;
        d.rev->MaxAngle = c.maxAngle;
        d.speed->MaxAngle = c.maxAngle;
        d.car->engineRPM = c.rpm;
        d.car->maxRPM = c.maxRpm;
        d.car->wheelSpeed = c.gaugeSpeed;
        d.engine.RunFrames(1);
        EXPECT_FLOAT_EQ(d.rev->rpmratio, c.revRatio) << c.rpm << " of " << c.maxRpm << " rpm";
        EXPECT_FLOAT_EQ(d.speed->speedratio, c.gaugeSpeed / 220);
        EXPECT_TRUE(SameRotation(d.rev->transform().localRotation(), Quat::Euler(10, c.revAngle, 20)))
            << "rev needle at " << c.rpm << " rpm";
        EXPECT_TRUE(SameRotation(d.speed->transform().localRotation(), Quat::Euler(10, c.speedAngle, 20)))
            << "speed needle at " << c.gaugeSpeed;
    }
}

// Frame after frame at one ratio, or turned by someone else meanwhile, a needle
// holds exactly the rotation that writing its angle every frame would give.
TEST(Gauges, NeedlesHoldTheRotationEveryFramesWriteWouldGive) {
    Dashboard d;
    d.rev->MaxAngle = 240;
    d.car->maxRPM = 8000;
    engine::Transform& reference = GameObject::Create("Reference")->transform();
    reference.SetLocalEulerAngles({10, 0, 20});
    // x and z are read back from the rotation before each write. That round trip can round, so
    // repeated writes may creep by a few bits, and the needle has to arrive at the same bits.
    const auto write = [&](float degrees) {
        const Vec3 e = reference.localEulerAngles();
        reference.SetLocalEulerAngles({e.x, degrees, e.z});
    };
    // Raw bits are stricter than a float comparison: they tell 0 from -0, and q from -q, which
    // SameRotation treats as equal.
    const auto bits = [](Quat q) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                          std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
    };
    struct Step { float rpm; int frames; bool turnedBetween; };
    // With 8000 rpm as the limit, 3000 gives 0.375 * 240 = 90 degrees and 5000 gives 150. The
    // second step keeps the ratio while the needle is turned away: a needle that looked at the
    // ratio alone would skip the write and stay at 50.
    const Step steps[] = {{3000, 6, false}, {3000, 4, true}, {5000, 5, false}, {3000, 3, true}, {3000, 3, false}};
    for (const Step& s : steps) {
        if (s.turnedBetween) {
            d.rev->transform().SetLocalEulerAngles({35, 50, -15});
            reference.SetLocalEulerAngles({35, 50, -15});
        }
        d.car->engineRPM = s.rpm;
        for (int f = 0; f < s.frames; ++f) {
            d.engine.RunFrames(1);
            // Divide first, then multiply: the other order could round differently and break the
            // comparison of bits.
            write(s.rpm / 8000 * 240);
            ASSERT_EQ(bits(d.rev->transform().localRotation()), bits(reference.localRotation()))
                << s.rpm << " rpm, frame " << f << (s.turnedBetween ? ", after another turn" : "");
        }
    }
}

// The panel is shown and hidden by its scale, 1 or 0, the button by `interactable` and its image.
// What decides is whether `buttons` has entries.
TEST(CarFeaturesButton, GreyedOutWithoutFeaturesAndTogglesItsPanelWithOne) {
    engine::Engine engine(StepSettings());
    GameObject* panel = GameObject::Create("pnlButtons");
    GameObject* buttonObject = GameObject::Create("CarFeatures");
    auto* button = buttonObject->AddComponent<engine::Button>();
    auto* image = buttonObject->AddComponent<engine::Image>();
    auto* features = buttonObject->AddComponent<CarFeaturesButton>();
    features->pnlButtons = panel;
    engine.RunFrames(1);
    EXPECT_EQ(features->carFeaturesButton.Get(), button);
    EXPECT_EQ(features->carFeaturesButtonImage.Get(), image);
    EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(image->enabled());

    features->TogglePanel();
    engine.RunFrames(1);
    EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 0})) << "no feature offered: the panel stays closed";

    GameObject* trailerButton = GameObject::Create("Trailer");
    features->buttons.push_back(trailerButton);
    engine.RunFrames(1);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(image->enabled());
    for (const float expected : {1.0f, 0.0f, 1.0f}) {
        features->TogglePanel();
        engine.RunFrames(1);
        EXPECT_EQ(panel->transform().localScale(), (Vec3{expected, expected, expected}));
    }
    // Nearly open counts as open.
    panel->transform().SetLocalScale({1.000001f, 1, 1});
    // 1.000001 is not equal to 1 as a float, so an exact test for open would miss it and set the
    // scale to 1 instead of closing.
    features->TogglePanel();
    EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 0}));
    features->TogglePanel();
    features->HidePanel();
    EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 0}));

    // Opened first, so that the closing seen after the list is emptied is a real change.
    features->TogglePanel();
    features->buttons.clear();
    engine.RunFrames(1);
    EXPECT_EQ(panel->transform().localScale(), (Vec3{0, 0, 0})) << "the last feature gone closes the panel";
    EXPECT_FALSE(button->interactable);
}

// A car with a driver figure whose animator holds an idle pose and the two waves.
struct DriverSeat {
    // The waves last 2 s and name Idle as the state to follow. The car is disabled so that the
    // figure can be tested apart from the driving model.
    DriverSeat() : engine(StepSettings()) {
        engine::Input::Current().SetSource(&input);
        GameObject* root = GameObject::Create("Car");
        car = root->AddComponent<VehicleController>();
        car->SetEnabled(false);
        figure = GameObject::Create("Driver");
        figure->transform().SetParent(&root->transform(), false);
        anim = figure->AddComponent<engine::UiAnimator>();
        anim->AddState("Idle", "", 0);
        anim->AddState("Armature|Wave1", "", 2, "Idle");
        anim->AddState("Armature|Wave2", "", 2, "Idle");
        driver = figure->AddComponent<AnimateDriver>();
    }
    // This body runs before the members are destroyed, so the global input lets go of `input`
    // while it still exists.
    ~DriverSeat() { engine::Input::Current().SetSource(nullptr); }

    engine::Engine engine;
    engine::ScriptedInput input;
    VehicleController* car = nullptr;
    GameObject* figure = nullptr;
    engine::UiAnimator* anim = nullptr;
    AnimateDriver* driver = nullptr;
};

TEST(AnimateDriver, WavesWhenTheSpaceOrLeftAltKeyGoesDown) {
    struct Case { std::vector<engine::Key> keys; const char* state; };
    const Case cases[] = {
        {{}, "Idle"},
        {{engine::Key::Space}, "Armature|Wave1"},
        {{engine::Key::LeftAlt}, "Armature|Wave2"},
        {{engine::Key::Space, engine::Key::LeftAlt}, "Armature|Wave2"},   // the later wave wins
        {{engine::Key::RightAlt}, "Idle"},
    };
    for (const Case& c : cases) {
        DriverSeat seat;
        seat.engine.RunFrames(1);
        ASSERT_EQ(seat.driver->anim.Get(), seat.anim);
        for (const engine::Key k : c.keys) seat.input.Hold(k);
        seat.engine.RunFrames(1);
        EXPECT_EQ(seat.anim->GetCurrentAnimatorStateInfo(0).name, c.state) << c.keys.size() << " keys";
    }
}

TEST(AnimateDriver, AHeldKeyWavesOnceAndAPressAgainRestartsTheWave) {
    DriverSeat seat;
    seat.engine.RunFrames(1);
    seat.input.Hold(engine::Key::Space);
    seat.engine.RunFrames(1);
    // If a held key counted as a new press, each frame would restart the wave and its normalized
    // time would stay near 0. After 1 s of 2 it is near 0.5.
    seat.engine.RunFrames(60);        // 1 s of a 2 s wave, key still held
    EXPECT_EQ(seat.anim->GetCurrentAnimatorStateInfo(0).name, "Armature|Wave1");
    const float halfway = seat.anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_GT(halfway, 0.3f);
    seat.input.Release(engine::Key::Space);
    // The frame between release and press is needed: without it the key would look held
    // throughout, with no new press.
    seat.engine.RunFrames(1);
    seat.input.Hold(engine::Key::Space);
    seat.engine.RunFrames(1);
    EXPECT_LT(seat.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, halfway) << "played from its start";
}

TEST(AnimateDriver, TheDrivingModelShowsAndHidesTheFigure) {
    DriverSeat seat;
    // Enabled here, unlike in the other driver tests, because the driving model looks up the
    // figure in its first frame.
    seat.car->SetEnabled(true);
    seat.car->ToggleDriver(false);      // before the first frame: no figure known yet
    EXPECT_TRUE(seat.figure->activeSelf());
    seat.engine.RunFrames(1);
    ASSERT_EQ(seat.car->driver.Get(), seat.driver);
    seat.car->SetEnabled(false);
    // The repeats show that asking for the present state changes nothing. The check comes right
    // after the call, with no frame in between.
    for (const bool shown : {false, false, true, true, false}) {
        seat.car->ToggleDriver(shown);
        EXPECT_EQ(seat.figure->activeSelf(), shown);
    }
}

// A 1 t body on two wheels 1.6 m apart; `ground` puts a slab under the left wheel only.
struct Axle {
    Axle(bool withBar, bool ground, Vec3 at) : engine(StepSettings()) {
        if (ground) {
            GameObject* slab = GameObject::Create("Slab");
            // The slab is 3 m wide around x -2, so it runs from -3.5 to -0.5: under the left wheel
            // at -0.8, clear of the right one at 0.8. Its top is at y 0.
            slab->transform().SetPosition({-2, -0.5f, 0});
            slab->AddComponent<engine::BoxCollider>()->size = {3, 1, 10};
        }
        GameObject* root = GameObject::Create("Car");
        root->transform().SetPosition(at);
        body = root->AddComponent<engine::Rigidbody>();
        body->mass = 1000;
        root->AddComponent<engine::BoxCollider>()->size = {1.6f, 0.4f, 3};
        for (const float x : {-0.8f, 0.8f}) {
            GameObject* w = GameObject::Create(x < 0 ? "Left" : "Right");
            w->transform().SetParent(&root->transform(), false);
            w->transform().SetLocalPosition({x, -0.3f, 0});
            (x < 0 ? left : right) = w->AddComponent<engine::WheelPhysics>();
        }
        // All else is built the same way without the bar, so a plain run serves as the baseline
        // for a barred one.
        if (withBar) {
            bar = root->AddComponent<AntiRollBar>();
            bar->carRigidbody = body;
            bar->leftWheel = left;
            bar->rightWheel = right;
        }
    }

    engine::Engine engine;
    engine::Rigidbody* body = nullptr;
    engine::WheelPhysics* left = nullptr;
    engine::WheelPhysics* right = nullptr;
    AntiRollBar* bar = nullptr;
};

// One frame of an axle run, as seen after the frame.
struct AxleFrame {
    Vec3 velocity, angularVelocity, leftPosition;
    bool leftGrounded = false, rightGrounded = false;
    float leftTravel = 0;              // of the left wheel's hit, as the bar measures it
    Vec3 leftUp;
};

// Runs one axle for `frames` frames (one engine at a time: the engine state is global).
std::vector<AxleFrame> RunAxle(bool withBar, bool ground, Vec3 at, int frames) {
    Axle a(withBar, ground, at);
    std::vector<AxleFrame> out;
    for (int i = 0; i < frames; ++i) {
        a.engine.RunFrames(1);
        AxleFrame f;
        f.velocity = a.body->velocity();
        f.angularVelocity = a.body->angularVelocity();
        const engine::Transform& wheel = a.left->transform();
        f.leftPosition = wheel.position();
        f.leftUp = wheel.up();
        engine::WheelPhysicsHit hit;
        f.leftGrounded = a.left->GetGroundHit(hit);
        f.rightGrounded = a.right->isGrounded();
        // The contact's depth below the wheel centre, less the tyre radius, over 3: a contact 0.7
        // m down under a 0.4 m tyre gives 0.1. The value has a meaning where leftGrounded is set;
        // in the air there is no contact to measure.
        f.leftTravel = (-wheel.InverseTransformPoint(hit.point).y - a.left->tireRadius) / 3;
        out.push_back(f);
    }
    return out;
}

TEST(AntiRollBar, BothWheelsInTheAirAddNoForce) {
    const std::vector<AxleFrame> plain = RunAxle(false, false, {0, 20, 0}, 10);
    const std::vector<AxleFrame> barred = RunAxle(true, false, {0, 20, 0}, 10);
    EXPECT_FALSE(barred.back().leftGrounded);
    EXPECT_FALSE(barred.back().rightGrounded);
    EXPECT_LT(barred.back().velocity.y, -1) << "it falls";
    // Exact equality, not a tolerance: both runs take the same steps from the same start, so even
    // a tiny force from the bar would show.
    EXPECT_EQ(barred.back().velocity, plain.back().velocity);
    EXPECT_EQ(barred.back().angularVelocity, plain.back().angularVelocity);
}

TEST(AntiRollBar, OnlyTheLeftWheelGroundedLiftsTheLeftSide) {
    const std::vector<AxleFrame> plain = RunAxle(false, true, {0, 0.9f, 0}, 7);
    const std::vector<AxleFrame> barred = RunAxle(true, true, {0, 0.9f, 0}, 7);
    // The case holds while the left wheel touches and the right does not, so each frame is checked
    // before the runs are compared.
    for (const AxleFrame& f : barred) {
        ASSERT_TRUE(f.leftGrounded);
        ASSERT_FALSE(f.rightGrounded);
    }
    // Left travel is a fraction of a metre and the right counts as 1, so F is
    // about -5000 N; the left wheel is pushed along its up times -F: upward.
    EXPECT_LT(barred.front().leftTravel, 0.2f);
    EXPECT_GT(barred.front().leftTravel, 0);
    EXPECT_GT(barred.back().leftPosition.y, plain.back().leftPosition.y + 1e-4f);
    // An equal and opposite pair of forces would tip the body without raising it. Here the body as
    // a whole must gain upward speed over the plain run.
    EXPECT_GT(barred.back().velocity.y, plain.back().velocity.y);
}

TEST(AxisFull, FollowsTheWheelsMeanHeightAndTilt) {
    struct Case { Vec3 l, r; float meanY, angle; };
    const float root3 = std::sqrt(3.0f);
    // The expected angle is the slope of the line from the left wheel to the right: a rise of 1
    // over root 3 across gives 30 degrees. In the last row there is no line to measure, and 0 is
    // expected.
    const Case cases[] = {
        {{0, 0, 0}, {root3, 1, 0}, 0.5f, 30},     // right higher: positive
        {{0, 1, 0}, {root3, 0, 0}, 0.5f, -30},    // left higher: negative
        {{-0.8f, 0.4f, 0}, {0.8f, 0.4f, 0}, 0.4f, 0},
        {{0, 0.3f, 0}, {0, 0.3f, 0}, 0.3f, 0},    // wheels at one point: no tilt
    };
    for (const Case& c : cases) {
        engine::Engine engine(StepSettings());
        GameObject* l = GameObject::Create("WheelL");
        GameObject* r = GameObject::Create("WheelR");
        l->transform().SetPosition(c.l);
        r->transform().SetPosition(c.r);
        GameObject* axleObject = GameObject::Create("Axle");
        // Height 7 is replaced by the wheels' mean, while x, z and the yaw of 15 must come through
        // unchanged.
        axleObject->transform().SetPosition({0.5f, 7, 2});
        axleObject->transform().SetLocalEulerAngles({0, 15, 0});
        auto* axle = axleObject->AddComponent<AxisFull>();
        axle->wheelL = &l->transform();
        axle->wheelR = &r->transform();
        engine.RunFrames(1);
        EXPECT_EQ(axle->thisTrans.Get(), &axleObject->transform());
        EXPECT_NEAR(axle->wheelAngle, c.angle, 1e-3f);
        const Vec3 p = axleObject->transform().position();
        EXPECT_FLOAT_EQ(p.y, c.meanY);
        EXPECT_FLOAT_EQ(p.x, 0.5f);
        EXPECT_FLOAT_EQ(p.z, 2);
        EXPECT_TRUE(SameRotation(axleObject->transform().localRotation(), Quat::Euler(0, 15, c.angle)));
    }
}

// Pieces whose references were destroyed under them keep running and leave their objects alone.
TEST(CarPieces, DestroyedReferencesAreSkipped) {
    {
        Dashboard d;
        d.car->currentGear = 2;
        d.car->engineRPM = 5000;
        d.car->maxRPM = 10000;
        d.rev->MaxAngle = 200;
        d.engine.RunFrames(1);
        // This removes the component and leaves the root object, so the gauges themselves live on.
        // The needle stays where 5000 of 10000 rpm put it: half of 200, 100 degrees.
        engine::Object::DestroyImmediate(d.car);
        d.engine.RunFrames(2);
        EXPECT_EQ(d.rev->vehicleController.Get(), nullptr);
        EXPECT_EQ(d.digit->currentgear, 2);
        EXPECT_TRUE(SameRotation(d.rev->transform().localRotation(), Quat::Euler(10, 100, 20)));
    }
    {
        engine::Engine engine(StepSettings());
        GameObject* panel = GameObject::Create("pnlButtons");
        // There is no Button and no Image on this object, so the component also has to run without
        // them.
        auto* features = GameObject::Create("CarFeatures")->AddComponent<CarFeaturesButton>();
        features->pnlButtons = panel;
        features->buttons.push_back(GameObject::Create("Trailer"));
        engine.RunFrames(1);
        engine::Object::DestroyImmediate(panel);
        features->TogglePanel();
        features->HidePanel();
        // Emptying the list is what closes an open panel, so the next frame meets that change with
        // no panel there.
        features->buttons.clear();
        engine.RunFrames(1);
        EXPECT_EQ(features->pnlButtons.Get(), nullptr);
    }
    {
        Axle a(true, true, {0, 0.9f, 0});
        a.engine.RunFrames(2);
        // The whole wheel object goes, taking its WheelPhysics with it. The bar keeps its right
        // wheel and its body and runs three more frames on half an axle.
        engine::Object::DestroyImmediate(&a.left->gameObject());
        a.engine.RunFrames(3);
        EXPECT_EQ(a.bar->leftWheel.Get(), nullptr);
        EXPECT_TRUE(std::isfinite(a.body->velocity().y));
    }
    {
        engine::Engine engine(StepSettings());
        GameObject* l = GameObject::Create("WheelL");
        GameObject* r = GameObject::Create("WheelR");
        r->transform().SetPosition({std::sqrt(3.0f), 1, 0});
        auto* axle = GameObject::Create("Axle")->AddComponent<AxisFull>();
        axle->wheelL = &l->transform();
        axle->wheelR = &r->transform();
        engine.RunFrames(1);
        // With one end gone there is no line to measure, so the axle holds the 30 degrees from the
        // frame before.
        engine::Object::DestroyImmediate(r);
        engine.RunFrames(1);
        EXPECT_NEAR(axle->wheelAngle, 30, 1e-3f) << "the last tilt is kept";
    }
}

}  // namespace

namespace drive_test {
namespace {

// Here the driving model sets the rpm and speed itself, so the gauges are checked against its live
// values in place of a table.
TEST(CarTemplatePieces, MarkersAndGaugesOfAnAuthoredCar) {
    AuthoredCar f("Brawler");
    f.Frames(1);
    GameObject& root = f.car->gameObject();
    ASSERT_NE(f.car->towPoint.Get(), nullptr);
    ASSERT_NE(f.car->goWindowsFront.Get(), nullptr);
    EXPECT_EQ(&f.car->towPoint->transform(), root.transform().Find("TowPoint"));
    EXPECT_EQ(&f.car->goWindowsFront->transform(), root.transform().Find("WindowsFront"));
    EXPECT_NE(root.GetComponentInChildren<DriverCamera>(), nullptr);
    auto* rev = root.GetComponentInChildren<GaugeNeedle>();
    auto* speed = root.GetComponentInChildren<GaugeNeedleSpeed>();
    ASSERT_TRUE(rev && speed);
    EXPECT_EQ(rev->vehicleController.Get(), f.car);
    EXPECT_EQ(speed->vehicleController.Get(), f.car);

    f.input.Hold(engine::Key::W);
    f.Run(1.5f);
    f.Frames(1);
    EXPECT_GT(f.car->engineRPM, 0);
    EXPECT_FLOAT_EQ(rev->rpmratio, f.car->engineRPM / f.car->maxRPM);
    EXPECT_FLOAT_EQ(speed->speedratio, f.car->wheelSpeed / 220);
    // The needle on this car has no tilt, so x and z are 0. Its full scale is 240: a ratio of 0.5
    // would stand at 120 degrees.
    EXPECT_TRUE(SameRotation(rev->transform().localRotation(), Quat::Euler(0, rev->rpmratio * 240, 0)));

    ASSERT_NE(f.car->driver.Get(), nullptr);
    const engine::UiAnimator* figure = f.car->driver->anim.Get();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetCurrentAnimatorStateInfo(0).name, "Seated");
    // W is still down, so the wave has to start while the car is being driven.
    f.input.Hold(engine::Key::Space);
    f.Frames(1);
    EXPECT_EQ(figure->GetCurrentAnimatorStateInfo(0).name, "Armature|Wave1");
    f.car->ToggleDriver(false);
    EXPECT_FALSE(f.car->driver->gameObject().activeSelf());
}

}  // namespace
}  // namespace drive_test
