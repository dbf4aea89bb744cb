/*
 * Runs the menu camera as a small state machine: currentTarget says where to go, and the reached
 * flags say which leg of the flight is under way. Update calls Step, which advances the current
 * leg and, once the camera is over the map, reads drags and taps. ToTarget and EnterMap pick the
 * destination and clear the flags; the movement itself follows in later Steps. Arrival has its own
 * effects: a building opens its panel or asks for the workshop scene, and the map puts the cars
 * away. One table ties building names to spots, panels and scenes for ToTarget, ShowGUI and
 * EnterLevel.
 */
#include "game/camera/camera_main_menu.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/platform/quality.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"

namespace {

constexpr float kMapHeight = 300;
constexpr float kMapBack = 75;
constexpr float kMapPitch = 45;
constexpr float kApproachPitch = 25;
// Speeds are in units per second. The slow one serves the leg between approach point and framing
// spot, in both directions.
constexpr float kFastFlight = 150;
constexpr float kSlowFlight = 75;
constexpr float kTurnRate = 3;              // per second
constexpr float kReached = 0.1f;
// Must exceed the slant distance to the ground: from 300 up at 45 degrees, the middle of the view
// meets a plane 300 below after about 424 units.
constexpr float kTapRange = 500;
constexpr float kDragRamp = 1000;           // per second
constexpr const char* kWorkshopScene = "08 - Customisation";

struct Building {
    const char* name;
    // Pointers to members let the table be constant while each lookup still reads the references
    // of the instance at hand.
    engine::Ref<CameraMenuTarget> CameraMainMenu::*target;
    engine::Ref<engine::Transform> CameraMainMenu::*panel;   // null: loads the workshop instead
    const char* level;                                // scene of EnterLevel, or null
};

// The four level rows share one panel, so EnterLevel has to go by currentTarget to know which
// scene is meant.
constexpr std::array<Building, 9> kBuildings = {{
    {"GARAGE", &CameraMainMenu::garageTarget, nullptr, nullptr},
    {"WAREHOUSE", &CameraMainMenu::warehouseTarget, &CameraMainMenu::warehouseGUI, nullptr},
    {"PERFORMANCE", &CameraMainMenu::performanceTarget, &CameraMainMenu::performanceGUI, nullptr},
    {"FUEL", &CameraMainMenu::fuelTarget, &CameraMainMenu::fuelGUI, nullptr},
    {"WRECKER", &CameraMainMenu::wreckerTarget, &CameraMainMenu::wreckerGUI, nullptr},
    {"TRACK", &CameraMainMenu::trackTarget, &CameraMainMenu::levelGUI, "01 - Track"},
    {"STADIUM", &CameraMainMenu::stadiumTarget, &CameraMainMenu::levelGUI, "02 - Stadium"},
    {"DOWNTOWN", &CameraMainMenu::downtownTarget, &CameraMainMenu::levelGUI, "03 - Downtown"},
    {"DOCKS", &CameraMainMenu::docksTarget, &CameraMainMenu::levelGUI, "04 - Docks"},
}};

// Exact, case-sensitive match. "Map" has no row, so callers get null for it as for any unknown
// name.
const Building* FindBuilding(const std::string& name) {
    for (const Building& b : kBuildings)
        if (name == b.name) return &b;
    return nullptr;
}

// An unset or dead reference is skipped, so panels and cars may be left unassigned.
void SetShown(const engine::Ref<engine::Transform>& t, bool shown) {
    if (engine::Transform* x = t.Get()) x->gameObject().SetActive(shown);
}

engine::Vec2 Pointer(const engine::Input& input) {
    return input.touchCount() > 0 ? input.touches()[0].position : input.mousePosition();
}
bool PointerDown(const engine::Input& input) {
    return input.GetMouseButtonDown(0) ||
           (input.touchCount() > 0 && input.touches()[0].phase == engine::TouchPhase::Began);
}
bool PointerHeld(const engine::Input& input) { return input.GetMouseButton(0) || input.touchCount() > 0; }

// A spring-back step of one coordinate into [low, high].
float Spring(float value, float low, float high, float t) {
    // With x at 440, a high limit of 420 and t = 0.04 the result is 439.2. The step shrinks with
    // the gap, so the value eases in; t must stay within [0, 1] or it would overshoot.
    if (value < low) return value + (low - value) * t;
    if (value > high) return value + (high - value) * t;
    return value;
}

}  // namespace

void CameraMainMenu::Awake() {
    thisTrans = &transform();
    mapPosition = startPosition;
    transform().SetPosition(startPosition);
    transform().SetEulerAngles({kMapPitch, 0, 0});
    // With the outside leg marked done, the first Step flies straight to mapPosition. The camera
    // already stands there, so it arrives at once, and HideCars lays out the cars before input is
    // read.
    reachedMap = false;
    reachedOutside = true;
    currentTarget = "Map";
    HideGUI();
    // A stored choice beyond the carousel (the list changed since) falls back inside it.
    const int stored = engine::Prefs::Current().GetInt("CarIndex", 0);
    // An empty carousel is handled apart because std::clamp needs its low bound not above its high
    // one, and the high one would be -1. With 5 cars a stored 7 becomes 4.
    carIndex = warehouseCars.empty() ? 0 : std::clamp(stored, 0, static_cast<int>(warehouseCars.size()) - 1);
}

void CameraMainMenu::Update() { Step(engine::Time::deltaTime()); }

// Each call moves at most one leg on; a flag set here takes effect in the next call.
void CameraMainMenu::Step(float dt) {
    // A scene asked for is switched to by the end of the next frame at the latest. Still
    // here after that, the menu was refused the workshop (missing or damaged), and the
    // garage has no panel to go back from: the camera returns to the map.
    if (workshopAskedFrames_ >= 0 && ++workshopAskedFrames_ >= 2) EnterMap();
    if (currentTarget == "Map") {
        if (reachedMap) {
            // Drag runs first, so the tap ray starts from the position the camera has after this
            // frame's drag.
            Drag(dt);
            Tap();
        } else if (!reachedOutside) {
            // Leaving a building retraces the way in: slowly out to the approach point, then fast
            // up to the map.
            if (Fly(outsidePosition, kSlowFlight, {kApproachPitch, 0, 0}, dt)) reachedOutside = true;
        } else if (Fly(mapPosition, kFastFlight, {kMapPitch, 0, 0}, dt)) {
            reachedMap = true;
            // The cars are put away only on arrival, so they stay in view while the camera backs
            // out.
            HideCars();
        }
    } else if (!reachedTarget) {
        if (!reachedOutside) {
            if (Fly(outsidePosition, kFastFlight, {kApproachPitch, 0, 0}, dt)) reachedOutside = true;
        } else if (Fly(targetPosition, kSlowFlight, targetEuler, dt)) {
            reachedTarget = true;
            // Runs once per flight, since reachedTarget now keeps Step out of this branch until a
            // new destination clears it.
            ShowGUI();
        }
    }
}

bool CameraMainMenu::Fly(engine::Vec3 goal, float speed, engine::Vec3 angles, float dt) {
    engine::Transform& t = transform();
    // MoveTowards stops at the goal instead of passing it, so a long frame cannot make the camera
    // swing back and forth.
    t.SetPosition(engine::Vec3::MoveTowards(t.position(), goal, speed * dt));
    // The turn closes a share of the remaining angle: 0.06 of it for a frame of 0.02 s. The clamp
    // keeps a frame longer than a third of a second from turning too far.
    const float share = engine::Mathf::Clamp01(kTurnRate * dt);
    const engine::Vec3 now = t.eulerAngles();
    t.SetEulerAngles(now + (angles - now) * share);
    // Only the position decides arrival; the angles may still be a little short of theirs.
    return (t.position() - goal).magnitude() <= kReached;
}

void CameraMainMenu::Drag(float dt) {
    const engine::Input& input = engine::Input::Current();
    engine::Transform& t = transform();
    const engine::Vec2 pointer = Pointer(input);
    // Without this the first delta would span the jump from where the last drag ended.
    if (PointerDown(input)) dragOrigin = {pointer.x, pointer.y, 0};
    if (PointerHeld(input)) {
        // The ramp restarts at each press. At the default dragSpeed of 2 it is complete after 2
        // ms.
        currentDragSpeed = engine::Mathf::MoveTowards(currentDragSpeed, dragSpeed, kDragRamp * dt);
        const engine::Camera* view = GetComponent<engine::Camera>();
        if (!view) view = engine::Camera::main();
        engine::Vec3 d{pointer.x - dragOrigin.x, pointer.y - dragOrigin.y, 0};
        if (view) {
            // Measured in viewport fractions, the same sweep across the screen moves the camera
            // equally at any resolution. With no camera at all the delta stays in pixels.
            d = view->ScreenToViewportPoint({pointer.x, pointer.y, 0}) - view->ScreenToViewportPoint(dragOrigin);
        }
        // The signs are reversed so that the map follows the pointer: dragging right moves the
        // camera left. Screen height maps to z, and the camera's height is kept.
        t.SetLocalPosition(t.localPosition() + engine::Vec3{-d.x * currentDragSpeed, 0, -d.y * currentDragSpeed});
        dragOrigin = {pointer.x, pointer.y, 0};
        const engine::Vec3 world = t.position();
        // These limits lie 20 to 30 units outside the resting range of the release branch, so a
        // held drag can overrun the edge a little and slide back when let go.
        t.SetLocalPosition({engine::Mathf::Clamp(world.x, -350.0f, 450.0f), world.y,
                            engine::Mathf::Clamp(t.localPosition().z, -480.0f, -40.0f)});
    } else {
        currentDragSpeed = 0;
        const float share = engine::Mathf::Clamp01(2 * dt);
        const engine::Vec3 local = t.localPosition();
        t.SetLocalPosition({Spring(local.x, -330, 420, share), local.y, Spring(local.z, -460, -60, share)});
    }
}

// Acts on the press, not the release.
void CameraMainMenu::Tap() {
    const engine::Input& input = engine::Input::Current();
    if (!PointerDown(input)) return;
    const engine::Camera* view = engine::Camera::main();
    if (!view) view = GetComponent<engine::Camera>();
    if (!view) return;
    const engine::Vec2 pointer = Pointer(input);
    // layerMask3D selects the layers the ray can strike; its default of -1 has every bit set.
    const auto hit = engine::Physics::Raycast(view->ScreenPointToRay({pointer.x, pointer.y, 0}), kTapRange, layerMask3D);
    if (!hit) return;
    if (engine::GameObject* struck = hit->gameObject()) ToTarget(struck->name);
}

// Sets up a flight and returns. If the name has no row or its target is unset, the framing spot of
// the previous flight stays in use.
void CameraMainMenu::ToTarget(std::string name) {
    // A new destination ends the wait for the workshop; otherwise Step could send the camera back
    // to the map in mid-flight.
    workshopAskedFrames_ = -1;
    currentTarget = name;
    if (const Building* building = FindBuilding(name)) {
        if (const CameraMenuTarget* spot = (this->*(building->target)).Get()) {
            targetPosition = spot->position;
            targetEuler = spot->eulerAngles;
            outsideDistance = spot->outsideDistance;
        }
        HideGUI();
    }
    // A spot at (100, 5, 50) with an outsideDistance of (0, 20, -40) gives the approach point
    // (100, 25, 10) and the map position (100, 300, -65). The return flight thus ends above the
    // building just visited, not at startPosition.
    outsidePosition = targetPosition + outsideDistance;
    mapPosition = {outsidePosition.x, kMapHeight, outsidePosition.z - kMapBack};
    // Needs currentTarget already set, as it picks the car list by it. Called before the flight so
    // that the car is in place during the approach.
    ShowCars();
    reachedMap = reachedOutside = reachedTarget = false;
}

// Leaves outsidePosition and mapPosition as the last ToTarget computed them, which is what makes
// the camera go back the way it came.
void CameraMainMenu::EnterMap() {
    workshopAskedFrames_ = -1;
    currentTarget = "Map";
    reachedMap = reachedOutside = reachedTarget = false;
    HideGUI();
}

void CameraMainMenu::EnterLevel() {
    const Building* building = FindBuilding(currentTarget);
    // Does nothing on the map or at a building without a level.
    if (building && building->level) LoadScene(building->level);
}

void CameraMainMenu::LoadScene(std::string name) {
    // Checked first so that an unknown name leaves the menu running. The caller gets no result,
    // which is why ShowGUI starts a frame count after asking for the workshop.
    if (!engine::SceneManager::Exists(name)) {
        engine::Log::Error("Scene \"" + name + "\" is not part of the game; the menu stays");
        return;
    }
    engine::SceneManager::LoadScene(name);
}

void CameraMainMenu::SetQuality(float level) {
    // The cast drops the fraction: 2.9 selects level 2.
    engine::Platform::Current().quality().SetLevel(static_cast<int>(level), true);
}

void CameraMainMenu::ShowOnly(Ref<engine::Transform>& panel) {
    HideGUI();
    SetShown(panel, true);
}

void CameraMainMenu::ShowGUI() {
    const Building* building = FindBuilding(currentTarget);
    if (!building) {
        HideGUI();
        return;
    }
    if (!building->panel) {
        HideGUI();
        LoadScene(kWorkshopScene);
        // Step makes this 1 in the next frame and 2 in the one after, when it calls EnterMap; that
        // resets it to -1.
        workshopAskedFrames_ = 0;
        return;
    }
    ShowOnly(this->*(building->panel));
}

void CameraMainMenu::HideGUI() {
    // The panels are listed by hand, so a new panel in the building table has to be added here too
    // or it would stay open.
    for (auto* panel : {&garageGUI, &warehouseGUI, &performanceGUI, &fuelGUI, &levelGUI, &wreckerGUI})
        SetShown(*panel, false);
}

// The garage and performance lists may be shorter than the carousel: a car
// without a model there shows nothing.
void CameraMainMenu::ShowCars() {
    // The cast relies on carIndex never being negative, which Awake and StepCarousel ensure.
    const auto index = static_cast<std::size_t>(carIndex);
    if (currentTarget == "GARAGE" && index < garageCars.size()) SetShown(garageCars[index], true);
    if (currentTarget == "PERFORMANCE" && index < performanceCars.size()) SetShown(performanceCars[index], true);
    if (currentTarget == "WAREHOUSE" && index < warehouseCars.size())
        if (engine::Transform* car = warehouseCars[index].Get()) {
            // Warehouse cars are moved rather than switched on and off: the chosen one leaves the
            // row that HideCars builds and takes the display place.
            car->SetLocalPosition({0.75f, -1.5f, 0});
            car->SetLocalEulerAngles({30, 270, 270});
        }
}

void CameraMainMenu::HideCars() {
    for (auto& car : garageCars) SetShown(car, false);
    for (auto& car : performanceCars) SetShown(car, false);
    for (std::size_t k = 0; k < warehouseCars.size(); ++k)
        if (engine::Transform* car = warehouseCars[k].Get()) {
            const float f = static_cast<float>(k);
            // Each car gets its own place in a slanted row; car 2 goes to (10, 6, 0).
            car->SetLocalPosition({f + 8, 3 * f, 0});
            car->SetLocalEulerAngles({15, 270, 270});
        }
}

void CameraMainMenu::StepCarousel(int step) {
    const int count = static_cast<int>(warehouseCars.size());
    if (count == 0) return;
    // ShowCars places only the chosen car, so the previous one must first be returned to the row.
    HideCars();
    // The remainder of a negative number is negative in C++, hence the added count. With 5 cars, a
    // step of -1 from 0 gives (-1 + 5) % 5 = 4.
    carIndex = ((carIndex + step) % count + count) % count;
    // Stored at every step, so Awake finds the latest choice when the menu is next loaded.
    engine::Prefs::Current().SetInt("CarIndex", carIndex);
    ShowCars();
}

void CameraMainMenu::WarehouseCarLeft() { StepCarousel(-1); }
void CameraMainMenu::WarehouseCarRight() { StepCarousel(1); }

ENGINE_REGISTER_COMPONENT(CameraMenuTarget) {
    type.Field<&CameraMenuTarget::position>("position")
        .Field<&CameraMenuTarget::eulerAngles>("eulerAngles")
        .Field<&CameraMenuTarget::outsideDistance>("outsideDistance");
}

ENGINE_REGISTER_COMPONENT(CameraMainMenu) {
    using M = CameraMainMenu;
    // Awake overwrites several of these fields, among them carIndex, currentTarget and
    // mapPosition, so values set for them beforehand do not last. The workshop frame count is not
    // registered.
    type.Field<&M::thisTrans>("thisTrans")
        .Field<&M::cameraTrans>("cameraTrans")
        .Field<&M::startPosition>("startPosition")
        .Field<&M::dragSpeed>("dragSpeed")
        .Field<&M::currentDragSpeed>("currentDragSpeed")
        .Field<&M::dragOrigin>("dragOrigin")
        .Field<&M::layerMask3D>("layerMask3D")
        .Field<&M::carIndex>("carIndex")
        .Field<&M::garageCars>("garageCars")
        .Field<&M::warehouseCars>("warehouseCars")
        .Field<&M::performanceCars>("performanceCars")
        .Field<&M::currentTarget>("currentTarget")
        .Field<&M::reachedMap>("reachedMap")
        .Field<&M::reachedOutside>("reachedOutside")
        .Field<&M::reachedTarget>("reachedTarget")
        .Field<&M::mapPosition>("mapPosition")
        .Field<&M::outsidePosition>("outsidePosition")
        .Field<&M::targetPosition>("targetPosition")
        .Field<&M::targetEuler>("targetEuler")
        .Field<&M::outsideDistance>("outsideDistance")
        .Field<&M::garageTarget>("garageTarget")
        .Field<&M::warehouseTarget>("warehouseTarget")
        .Field<&M::performanceTarget>("performanceTarget")
        .Field<&M::fuelTarget>("fuelTarget")
        .Field<&M::docksTarget>("docksTarget")
        .Field<&M::downtownTarget>("downtownTarget")
        .Field<&M::stadiumTarget>("stadiumTarget")
        .Field<&M::trackTarget>("trackTarget")
        .Field<&M::wreckerTarget>("wreckerTarget")
        .Field<&M::garageGUI>("garageGUI")
        .Field<&M::warehouseGUI>("warehouseGUI")
        .Field<&M::performanceGUI>("performanceGUI")
        .Field<&M::fuelGUI>("fuelGUI")
        .Field<&M::levelGUI>("levelGUI")
        .Field<&M::wreckerGUI>("wreckerGUI")
        .Method<&M::ToTarget>("ToTarget")
        .Method<&M::EnterMap>("EnterMap")
        .Method<&M::EnterLevel>("EnterLevel")
        .Method<&M::LoadScene>("LoadScene")
        .Method<&M::WarehouseCarLeft>("WarehouseCarLeft")
        .Method<&M::WarehouseCarRight>("WarehouseCarRight")
        .Method<&M::SetQuality>("SetQuality")
        .Method<&M::ShowGUI>("ShowGUI")
        .Method<&M::HideGUI>("HideGUI")
        .Method<&M::ShowCars>("ShowCars")
        .Method<&M::HideCars>("HideCars");
}
