// line_author: drives a car through a scene from a drive file, headless, and
// turns the path it took into a driving line: markers every few metres with
// straight and curved ones told apart, dropped onto the ground, the guide's
// path and chevron slots built from them as the game builds them, written as a
// line file that the scene generators place under a guide. With --overlay it
// also draws the authoring overlays, seen from above, into a PNG: the scene's
// ground and buildings, the drive (green), the marker chain (white), the
// sample centre line (red) with road-width ticks (yellow), the markers (black)
// and their Bezier handles (blue).
//
//   line_author --scene NAME --drive FILE --out FILE [--overlay PNG] [--car NAME]
//               [--name NAME] [--spacing M] [--straight DEG] [--loop]
//
// A drive file: {"seconds": 30, "steps": [{"at": 0, "throttle": 0.5},
// {"at": 1, "speed": 8}, {"at": 2, "steer": -0.3}, {"at": 4, "hold": "W"}, {"at": 5, "release": "W"}]}:
// pedal and steering values (0..1, -1..1), a speed the throttle holds (m/s),
// or keys, each from its time on.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/key.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/window/screen_capture.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/driving_line_controller.h"
#include "game/events/driving_line_recording.h"
#include "game/profile/my_game_data.h"

namespace {

// The rules keep the defaults of RecordingRules unless --spacing, --straight or --loop changes
// them.
struct Options {
    std::string scene, car = "Brawler", name;
    std::filesystem::path drive, out, overlay;
    driving_line::RecordingRules rules;
};

// An empty field leaves that control as an earlier step set it: {"at": 2, "steer": -0.3} turns the
// wheel without touching the throttle.
struct Step {
    float at = 0;
    std::optional<float> throttle, steer, brake, speed;
    std::optional<engine::Key> hold, release;
};

// ReadDrive leaves the steps in order of time, which the drive loop in main relies on.
struct Drive {
    float seconds = 30;
    std::vector<Step> steps;
};

// Exit code 2 marks a mistake on the command line, 1 everything else. As it never returns, callers
// go on without a branch for the failed case.
[[noreturn]] void Fail(const std::string& message, int code = 1) {
    std::cerr << "line_author: " << message << "\n";
    std::exit(code);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves the loop's index past it, so the value is
        // not read as an option itself.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value", 2);
            return argv[++i];
        };
        const auto number = [&]() {
            const std::string v = value();
            char* end = nullptr;
            const float f = std::strtof(v.c_str(), &end);
            // The whole text must be a number: "3m" stops at the "m" and is refused, as are 0,
            // negative values, infinity and NaN.
            if (v.empty() || *end || !std::isfinite(f) || f <= 0) Fail(a + ": expected a positive number, got " + v, 2);
            return f;
        };
        if (a == "--scene") o.scene = value();
        else if (a == "--car") o.car = value();
        else if (a == "--name") o.name = value();
        else if (a == "--drive") o.drive = value();
        else if (a == "--out") o.out = value();
        else if (a == "--overlay") o.overlay = value();
        else if (a == "--spacing") o.rules.spacing = number();
        else if (a == "--straight") o.rules.straightDegrees = number();
        else if (a == "--loop") o.rules.looping = true;
        else if (a == "--help") {
            std::cout << "usage: line_author --scene NAME --drive FILE --out FILE [--overlay PNG] [--car NAME]\n"
                         "                   [--name NAME] [--spacing M] [--straight DEG] [--loop]\n";
            std::exit(0);
        } else Fail("unknown option " + a, 2);
    }
    if (o.scene.empty() || o.drive.empty() || o.out.empty()) Fail("--scene, --drive and --out are needed", 2);
    // Without --name, an output of "lines/pier.json" names the line "pier".
    if (o.name.empty()) o.name = o.out.stem().string();
    return o;
}

Drive ReadDrive(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read the drive " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value and gets the same
    // message as JSON of the wrong shape.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("steps") || !j["steps"].is_array())
        Fail(path.string() + ": expected {\"seconds\": S, \"steps\": [...]}");
    Drive drive;
    if (j.contains("seconds")) {
        if (!j["seconds"].is_number() || !(j["seconds"].get<float>() > 0) || j["seconds"].get<float>() > 600)
            Fail(path.string() + ": /seconds: expected a number of seconds up to 600");
        drive.seconds = j["seconds"].get<float>();
    }
    for (std::size_t i = 0; i < j["steps"].size(); ++i) {
        const nlohmann::json& s = j["steps"][i];
        // Errors point at the faulty entry, as in "/steps/2/steer", counted in file order because
        // sorting comes later.
        const std::string where = path.string() + ": /steps/" + std::to_string(i);
        if (!s.is_object() || !s.contains("at") || !s["at"].is_number()) Fail(where + ": expected {\"at\": seconds, ...}");
        Step step;
        step.at = s["at"].get<float>();
        // A missing key gives an empty optional, not 0, so that the step leaves the control alone.
        // Pedals use 0 as the lower bound and steering uses -1.
        const auto control = [&](const char* key, float lo) -> std::optional<float> {
            if (!s.contains(key)) return std::nullopt;
            if (!s[key].is_number() || s[key].get<float>() < lo || s[key].get<float>() > 1)
                Fail(where + "/" + key + ": expected a number from " + std::to_string(int(lo)) + " to 1");
            return s[key].get<float>();
        };
        const auto key = [&](const char* field) -> std::optional<engine::Key> {
            if (!s.contains(field)) return std::nullopt;
            // A value that is not a string ends up empty like an unknown name, so one check
            // refuses both.
            const std::optional<engine::Key> k = s[field].is_string() ? engine::KeyFromName(s[field].get<std::string>())
                                                                      : std::nullopt;
            if (!k) Fail(where + "/" + field + ": not a key name");
            return k;
        };
        step.throttle = control("throttle", 0);
        step.brake = control("brake", 0);
        step.steer = control("steer", -1);
        if (s.contains("speed")) {
            if (!s["speed"].is_number() || s["speed"].get<float>() < 0 || s["speed"].get<float>() > 60)
                Fail(where + "/speed: expected metres a second from 0 to 60");
            step.speed = s["speed"].get<float>();
        }
        step.hold = key("hold");
        step.release = key("release");
        drive.steps.push_back(step);
    }
    // The file may list its steps in any order, but main walks them once, forwards. The stable
    // sort keeps steps of equal time in file order, so the later one wins where both set the same
    // control.
    std::stable_sort(drive.steps.begin(), drive.steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return drive;
}

// Takes the first car not driven by the AI, or null when the scene has none; main stops in that
// case.
VehicleController* PlayerCar() {
    for (VehicleController* car : engine::FindObjectsOfType<VehicleController>())
        if (!car->aiDriven) return car;
    return nullptr;
}

// ---- the overlay picture ----

struct Canvas {
    // A map seen from above: world x runs to the right, world z runs up and height is ignored.
    // With minX at -12 and 0.1 metres per pixel, a point at x = 0 lands on pixel column 120.
    int width = 0, height = 0;
    float minX = 0, minZ = 0, metresPerPixel = 1;
    std::vector<engine::Color32> pixels;  // bottom row first

    // Drops pixels outside the picture, so shapes may run over its edges without checks of their
    // own.
    void Put(int x, int y, engine::Color32 c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y * width + x)] = c;
    }
    float PX(engine::Vec3 p) const { return (p.x - minX) / metresPerPixel; }
    float PY(engine::Vec3 p) const { return (p.z - minZ) / metresPerPixel; }
    // The loops reach a pixel beyond the radius because int() cuts off fractions; the distance
    // test then decides which pixels belong to the disk.
    void Disk(float cx, float cy, float r, engine::Color32 c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(x, y, c);
    }
    void Line(engine::Vec3 a, engine::Vec3 b, float thickness, engine::Color32 c) {
        const float ax = PX(a), ay = PY(a), bx = PX(b), by = PY(b);
        // Stamps disks about half a pixel apart so that no gaps show: a line of 10 pixels takes 20
        // steps and 21 disks. At least one step is kept, as points that coincide would otherwise
        // divide by zero below.
        const int steps = std::max(1, int(std::hypot(bx - ax, by - ay) * 2));
        for (int k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            Disk(ax + (bx - ax) * t, ay + (by - ay) * t, thickness / 2, c);
        }
    }
    // The radius is in metres but never under 2 pixels, so markers stay visible when the picture
    // covers a large area.
    void Sphere(engine::Vec3 p, float metres, engine::Color32 c) { Disk(PX(p), PY(p), std::max(2.0f, metres / metresPerPixel), c); }
};

// Later layers cover earlier ones: scene, drive, marker chain, centre line, ticks, then markers
// with their handles. The guide must already have its markers and path samples built.
void DrawOverlay(const DrivingLineController& guide, const std::vector<engine::Vec3>& drive,
                 const std::filesystem::path& path) {
    // Only the drive sets the bounds; the markers were made from it, so they should fall near it.
    // Anything beyond the margin is clipped by Put.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (engine::Vec3 p : drive) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
                                 maxZ = std::max(maxZ, p.z);
    const float margin = 12;
    Canvas c;
    c.minX = minX - margin, c.minZ = minZ - margin;
    const float spanX = maxX - minX + 2 * margin, spanZ = maxZ - minZ + 2 * margin;
    // The longer side gets 900 pixels and the scale is equal both ways: spans of 300 by 150
    // metres, margins included, give a third of a metre per pixel and a picture of 900 by 450.
    c.metresPerPixel = std::max(spanX, spanZ) / 900;
    c.width = int(spanX / c.metresPerPixel), c.height = int(spanZ / c.metresPerPixel);
    c.pixels.assign(static_cast<std::size_t>(c.width * c.height), {0, 0, 0, 255});
    // The scene from above: the ground dark, anything standing on it lighter by its height.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Casts through the centre of each pixel, from 60 metres above zero height down to 60
            // below it.
            const engine::Vec3 from{c.minX + (x + 0.5f) * c.metresPerPixel, 60, c.minZ + (y + 0.5f) * c.metresPerPixel};
            const auto hit = engine::Physics::Raycast(from, engine::Vec3::down, 120);
            engine::Color32 col{20, 20, 24, 255};
            if (hit) {
                const float h = std::clamp(hit->point.y, 0.0f, 12.0f);
                // Hits below 0.3 metres count as ground and get 58. A roof at 5 metres gets 110 +
                // 40 = 150, and the clamp at 12 metres stops at 206, so the blue channel's extra 6
                // still fits a byte. Pixels where the ray hits nothing keep the darker default.
                const auto v = static_cast<std::uint8_t>(h < 0.3f ? 58 : 110 + h * 8);
                col = {v, v, static_cast<std::uint8_t>(v + 6), 255};
            }
            c.Put(x, y, col);
        }
    const engine::Color32 green{60, 200, 90, 255}, white{235, 235, 235, 255}, red{230, 40, 40, 255},
        yellow{250, 210, 40, 255}, black{0, 0, 0, 255}, blue{70, 130, 255, 255};
    for (std::size_t i = 1; i < drive.size(); i += 1) c.Line(drive[i - 1], drive[i], 1, green);
    const auto& markers = guide.rawMarkers;
    for (std::size_t i = 0; i + 1 < markers.size(); ++i) c.Line(markers[i].position, markers[i + 1].position, 1.5f, white);
    // A looping line does not have to close on its first marker: the last one joins the marker at
    // loopPoint, clamped here to a valid index.
    if (guide.lineSettings.looping && !markers.empty())
        c.Line(markers.back().position, markers[static_cast<std::size_t>(std::clamp(guide.lineSettings.loopPoint, 0,
                                                                                    int(markers.size()) - 1))].position,
               1.5f, white);
    const auto& samples = guide.pathMarkers;
    for (std::size_t i = 1; i < samples.size(); ++i) c.Line(samples[i - 1].center, samples[i].center, 2, red);
    const auto lod = static_cast<std::size_t>(std::max(1, guide.lineSettings.lodResolution));
    // Ticks are thinned to every fifth group of lodResolution samples; with the 4 that main sets,
    // that is every 20th sample.
    for (std::size_t i = 0; i < samples.size(); i += lod * 5) c.Line(samples[i].left, samples[i].right, 1.5f, yellow);
    for (const driving_line::PathGizmo& m : markers) {
        // Handle offsets are relative to the marker's position, and only curved markers have
        // theirs drawn. The black disk comes after them so that it stays on top.
        if (m.curved) {
            c.Line(m.position, m.position + m.leftOffset, 1, blue);
            c.Line(m.position, m.position + m.rightOffset, 1, blue);
            c.Sphere(m.position + m.leftOffset, 0.35f, blue);
            c.Sphere(m.position + m.rightOffset, 0.35f, blue);
        }
        c.Sphere(m.position, 0.5f, black);
    }
    engine::window::CapturedImage image{c.width, c.height, c.pixels};
    const std::vector<std::uint8_t> png = engine::window::EncodePng(image);
    // A bare file name has an empty parent path, for which the current folder stands in.
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A stream that failed to open stays failed through the write, so this one check covers both.
    if (!out) Fail("cannot write " + path.string());
}

}  // namespace

// The arguments and the drive file are checked before the engine starts. Then the car is driven
// and its path recorded, the path is reduced to markers, a guide built from those markers drops
// them onto the ground, and the line is saved with the grounded positions. The overlay comes last,
// because it draws the finished guide.
int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    const Drive drive = ReadDrive(options.drive);

    // The process id gives each run a data folder of its own, so the profile saved below stays
    // apart from the player's and from that of another run.
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("line_author_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    int code = 0;
    {
        // The engine lives in this inner block so that it is gone before its data folder is
        // removed at the end.
        engine::Engine engine{engine::EngineSettings{}};
        engine::PlatformDef def;
        def.dataFolder = data;
        engine.AddSubsystem<engine::Platform>(0, def);
        engine::ScriptedInput input;
        // Input reads from the script, so the keys a step holds or releases reach the game through
        // its normal input path.
        engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data);
        // A fixed seed makes random draws start from the same state on every run.
        engine::Random::Current().InitState(1);
        auto* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
        // The profile owns and selects the requested car before LoadScene, so the choice is in
        // place when the scene is built.
        OwnedCar owned;
        owned.CarName = options.car;
        owned.CarID = "line-author";
        owned.CarLabel = "LINE";
        profile->OwnedCars = {owned};
        profile->SelectedCarID = owned.CarID;
        profile->Save();
        engine::SceneManager::LoadScene(options.scene);
        // Whether the scene loaded is judged by the active scene's name, as the call above gives
        // no result here.
        if (engine::SceneManager::GetActiveScene().name() != options.scene) Fail("the scene \"" + options.scene + "\" did not load");
        engine.RunFrame();
        VehicleController* car = PlayerCar();
        if (!car) Fail("the scene \"" + options.scene + "\" built no car to drive");
        engine::Rigidbody* body = car->carRigidbody.Get();

        // Authoring drives the car at once: whatever the scene's own start holds it back for is skipped.
        std::vector<engine::Vec3> path;
        std::size_t next = 0;
        // These keep their values from frame to frame; a step changes only the controls it names.
        float throttle = 0, steer = 0, brake = 0;
        std::optional<float> speed;  // held by the throttle when set
        const float dt = 1.0f / 60;
        // Script time moves a sixtieth of a second for each RunFrame, so a drive of 30 seconds
        // takes about 1800 frames.
        for (float t = 0; t < drive.seconds; t += dt) {
            // Applies every step that has come due, so several with the same time all take effect
            // in one frame, in order.
            for (; next < drive.steps.size() && drive.steps[next].at <= t; ++next) {
                const Step& s = drive.steps[next];
                // A plain throttle value ends a held speed. If a step gives both, the speed wins
                // because it is set after the reset.
                if (s.throttle) throttle = *s.throttle, speed.reset();
                if (s.speed) speed = *s.speed;
                if (s.steer) steer = *s.steer;
                if (s.brake) brake = *s.brake;
                if (s.hold) input.Hold(*s.hold);
                if (s.release) input.Release(*s.release);
            }
            // Repeated every frame, so that a scene script switching the car off between frames
            // does not hold it back for the rest of the drive.
            car->CarEnabled = true;
            car->StopClutch();
            if (speed) {
                const float v = body ? body->velocity().magnitude() : 0.0f;
                // Throttle grows with the missing speed, plus a little to keep rolling. For a
                // target of 8 at 7 m/s it is 0.4 + 0.15 = 0.55; it is full up to 5.875 m/s and
                // zero from 8.375. It never brakes, so a lower target is reached by coasting
                // unless a step brakes.
                throttle = std::clamp((*speed - v) * 0.4f + 0.15f, 0.0f, 1.0f);
            }
            car->directinputThrottle = throttle;
            // The brake is only on or off: any value above 0.5 applies it, and 0.5 itself does
            // not.
            car->startBraking = brake > 0.5f;
            car->doSteer = steer != 0;
            car->sliderValue = steer;
            engine.RunFrame();
            path.push_back(body ? body->position() : car->transform().position());
            // A looping drive stops as soon as the path closes, even if the file allows more
            // seconds.
            if (options.rules.looping && driving_line::LoopClosesAt(path, options.rules) > 0) break;
        }
        // ReadDrive accepts only a positive duration, so at least one frame was recorded and
        // front() and back() are valid.
        if (options.rules.looping && driving_line::LoopClosesAt(path, options.rules) < 0)
            Fail("the drive never came back to its start: no loop to close (it ended " +
                 std::to_string(engine::Vec3::Distance(path.front(), path.back())) + " m from it)");

        driving_line::LineFile line{options.name, options.scene, options.rules.looping,
                                    driving_line::MarkersFromDrive(path, options.rules)};
        if (line.markers.size() < 2) Fail("the drive was too short for a line");
        // The car leaves the ground to the markers: nothing of it may catch their drop.
        for (engine::Collider* c : car->gameObject().GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
        // Runs a frame with the car's colliders off before the markers are dropped.
        engine.RunFrame();

        engine::GameObject* root = engine::GameObject::Create("AuthoredLine");
        auto* guide = root->AddComponent<DrivingLineController>();
        guide->SetEnabled(false);  // built here, not run
        guide->markerLength = 0.1f;
        guide->skipMarkerCount = 1;
        guide->lineSettings.looping = options.rules.looping;
        guide->lineSettings.roadWidth = 0.6f;
        guide->lineSettings.lodResolution = 4;
        for (const driving_line::RecordedMarker& m : line.markers) {
            engine::GameObject* marker = engine::GameObject::Create(m.name);
            marker->transform().SetParent(&root->transform(), false);
            // Starts each marker half a metre above its recorded position, so that the drop begins
            // from above the road surface.
            marker->transform().SetPosition(m.position + engine::Vec3{0, 0.5f, 0});
        }
        guide->RebuildMarkerList();
        guide->CheckMarkerSettings();
        // Grounding comes before the path is calculated, so that the samples and chevron slots
        // follow the markers' final heights.
        guide->GroundPoints();
        guide->RecalculatePathMarks();
        // Takes the grounded positions back by index, which relies on the guide listing its
        // markers in the order they were created. The double bound keeps the copy within both
        // lists if their sizes differ.
        for (std::size_t i = 0; i < line.markers.size() && i < guide->rawMarkers.size(); ++i)
            line.markers[i].position = guide->rawMarkers[i].position;

        // Saved before the overlay is drawn, so a picture that cannot be written still leaves the
        // line file.
        driving_line::SaveLineFile(options.out, line);
        std::size_t straight = 0;
        for (const auto& m : guide->rawMarkers) straight += m.curved ? 0 : 1;
        // The time printed is that of the recorded frames, so a loop that closed after 900 frames
        // shows 15.0 s whatever the file asked for.
        std::printf("line \"%s\": %zu markers (%zu straight) from %.1f s of drive, %zu samples, %zu chevron slots%s -> %s\n",
                    line.name.c_str(), line.markers.size(), straight, double(path.size()) * dt,
                    guide->pathMarkers.size(), guide->chevronMarkers.size(), line.looping ? ", looping" : "",
                    options.out.string().c_str());
        if (!options.overlay.empty()) {
            DrawOverlay(*guide, path, options.overlay);
            std::printf("overlays -> %s\n", options.overlay.string().c_str());
        }
    }
    std::error_code error;
    // With an error code, a folder that cannot be removed does not throw, and the finished line
    // still counts as a success.
    std::filesystem::remove_all(data, error);
    return code;
}
