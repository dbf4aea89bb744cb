/*
 * Carries one run from parsed options to an exit code. RunGame checks the data folder and script
 * first, then builds the engine, its optional window and sound, and the platform services, loads
 * the first scene and loops over frames. The flag windowed, settled early, decides the input
 * source, screen size, photo saving and captures for the rest of the run. Before each frame the
 * loop looks for a quit, advances the script and checks the time limit, and those checks are its
 * normal ways out. An exception thrown once the engine is being built becomes a failed exit code.
 */
#include "app/game_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <sstream>
#include <thread>

#include "app/new_profile.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "game/car/assembly/car_build.h"
#include "game/online/online_event_links.h"
#include "game/profile/my_game_data.h"
#ifdef GAME_HAS_WINDOW
#include "engine/window/window_module.h"
#endif

namespace app {
namespace {

// The state a scripted road ends in, for the record of the run.
std::string DescribeProfile() {
    // The profile object exists only once a scene or SeedNewProfile has made it, so a short script
    // can end without one.
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return "no profile";
    std::ostringstream s;
    s << "cash $" << profile->coins << ", reputation " << profile->rep << ", " << profile->OwnedCars.size()
      << (profile->OwnedCars.size() == 1 ? " car" : " cars");
    if (const OwnedCar* car = car_build::FindSelectedCar(*profile)) s << ", driving the " << car->CarName.str();
    return s.str();
}

// Sends the engine's log to the run's output while the run lasts.
class LogToStream {
public:
    // SetSink hands back the sink it replaces, and the destructor puts that one back. The lambda
    // holds a reference to out, so the stream must outlive this object; nested instances have to
    // end in reverse order.
    explicit LogToStream(std::ostream& out)
        : previous_(engine::Log::SetSink([&out](engine::LogLevel level, std::string_view message) {
              out << "[" << engine::ToString(level) << "] " << message << "\n";
          })) {}
    ~LogToStream() { engine::Log::SetSink(std::move(previous_)); }
    LogToStream(const LogToStream&) = delete;
    LogToStream& operator=(const LogToStream&) = delete;

private:
    engine::Log::Sink previous_;
};

// Puts a dialog on one line, with list rows in braces and buttons in brackets, as in: dialog
// "Quit": Are you sure? [Yes] [No].
std::string DescribeDialog(const engine::OpenDialog& d) {
    std::string text = "dialog \"" + d.def.title + "\": " + d.def.message;
    if (d.list)
        for (const auto& row : d.list->rows) text += " {" + row.title + "}";
    for (const auto& b : d.def.buttons) text += " [" + b.label + "]";
    return text;
}

// Why no window can open here, before trying: empty when a display is named.
std::string NoDisplayReason(const engine::EnvLookup& env) {
#ifdef GAME_HAS_WINDOW
    // Either variable is enough, and one that is set but empty counts as not set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (auto v = env(name); v && !v->empty()) return {};
    return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
    (void)env;
    return "this build has no window";
#endif
}

// The game shows a failed save in its own dialog and keeps the old file; a
// run whose last save failed still must not report success.
bool SaveFailed(std::ostream& err) {
    // Without a profile object there is nothing to save, which counts as no failure. The
    // successful exits of RunGame ask this last, so a failed save overrides their exit code.
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile || profile->LastSaveError().empty()) return false;
    err << "game: the profile was not saved: " << profile->LastSaveError() << "\n";
    return true;
}

}  // namespace

std::string PressUiPath(const std::string& path) { return engine::UiDriver::Press(path).error; }

std::string ActOnUiPath(const UiStep& step) {
    using Kind = UiStep::Kind;
    switch (step.kind) {
        case Kind::Hold: return engine::UiDriver::Hold(step.path).error;
        case Kind::Release: return engine::UiDriver::Release(step.path).error;
        case Kind::Slide: return engine::UiDriver::SetSlider(step.path, step.value).error;
        case Kind::Toggle: return engine::UiDriver::SetToggle(step.path, step.on).error;
        case Kind::Pick: return engine::UiDriver::PickOption(step.path, step.text).error;
        case Kind::Type: return engine::UiDriver::Type(step.path, step.text).error;
    }
    // Reached only by a kind that has no case above. With no default label, compilers can warn
    // when a new kind is left out of the switch.
    return "unknown UI step";
}

int RunGame(const Options& options, std::ostream& out, std::ostream& err, const RunSetup& setup) {
    // The folder and the script are settled before the engine exists, so a mistake in either ends
    // the run before anything is loaded or written.
    std::filesystem::path data = engine::ResolveDataFolder(kGameName, options.dataFolder, setup.env);
    if (data.empty()) {
        err << "game: no data folder: give --data DIR, or set XDG_DATA_HOME or HOME\n";
        return kExitFailed;
    }
    std::vector<Step> steps;
    if (options.script) {
        ParsedScript script = LoadScript(*options.script);
        if (!script.error.empty()) {
            err << "game: " << script.error << "\n";
            // A script that can't be loaded counts as bad usage, while a step that fails later in
            // the loop returns kExitFailed.
            return kExitUsage;
        }
        steps = std::move(script.steps);
    }

    // Declared outside the try block so that it outlives the engine: lines logged while the engine
    // is torn down, also after an exception, still reach out.
    LogToStream logging(out);
    try {
        engine::Engine engine({.contentDirectory = setup.contentDirectory});
        engine::ScriptedInput scripted;
        auto& input = engine.AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder);
        // Stays false until the window itself reports success. A failure on the way there leaves
        // its reason in why, and the run goes on headless.
        bool windowed = false;
#ifdef GAME_HAS_WINDOW
        // Loaded only for a window or sound; the subsystems it adds are the engine's.
        const engine::window::WindowModule* backEnds = nullptr;
        engine::window::GameWindow* window = nullptr;
        engine::sound::SdlSound* sound = nullptr;
#endif
        if (!options.headless) {
            std::string why = NoDisplayReason(setup.env);
#ifdef GAME_HAS_WINDOW
            if (why.empty()) {
                const engine::window::LoadedWindowModule& loaded = engine::window::LoadWindowModule();
                backEnds = loaded.module;
                if (!backEnds) why = loaded.error;
            }
            if (backEnds) {
                window = backEnds->addWindow(engine, engine::window::WindowDef{.width = options.windowWidth,
                                                                               .height = options.windowHeight,
                                                                               .fullscreen = options.fullscreen});
                const engine::window::BackEndStatus status = backEnds->windowStatus(window);
                windowed = status.ok;
                if (!windowed) why = status.error;
            }
            if (windowed && !options.mute) {
                // Sound is optional: a failed device gives a warning and play goes on. The record
                // path is empty when no recording was asked for.
                sound = backEnds->addSound(
                    engine, engine::sound::SoundDef{.record = options.recordSound.value_or(std::filesystem::path())});
                const engine::window::BackEndStatus status = backEnds->soundStatus(sound);
                if (!status.ok) err << "game: " << status.error << "; playing without sound\n";
            }
#endif
            if (!windowed) err << "game: " << why << "; running headless\n";
        }
        if (options.recordSound) {
#ifdef GAME_HAS_WINDOW
            // Headless or muted, the mix is made for the recording alone, on the same clock.
            if (!sound) {
                // A headless run has not loaded the module yet, and a muted one has; both take it
                // from here. With device set to false the sound needs no audio output.
                const engine::window::LoadedWindowModule& loaded = engine::window::LoadWindowModule();
                backEnds = loaded.module;
                if (!backEnds) {
                    err << "game: no recording: " << loaded.error << "\n";
                    return kExitFailed;
                }
                sound = backEnds->addSound(
                    engine, engine::sound::SoundDef{.device = false, .record = *options.recordSound});
            }
            // Unlike a missing sound device, a recording that was asked for and can't be made ends
            // the run.
            if (const engine::window::BackEndStatus status = backEnds->soundStatus(sound); !status.recording) {
                err << "game: " << status.error << "\n";
                return kExitFailed;
            }
#else
            err << "game: --record-sound needs the build with sound (GAME_WINDOW)\n";
            return kExitUsage;
#endif
        }
        // Scripted runs play the script's input, also in a window, so they stay repeatable.
        if (!windowed || options.script) input.SetSource(&scripted);
        auto& platform =
            engine.AddSubsystem<engine::Platform>(0, engine::PlatformDef{.dataFolder = data, .headless = !windowed});
        if (!platform.ok()) {
            err << "game: " << platform.errors().front() << "\n";
            return kExitFailed;
        }
#ifdef GAME_HAS_WINDOW
        // The saver is called long after this block, so it holds the pointers by value and its own
        // copy of the environment lookup.
        if (windowed)
            platform.gallery().SetScreenshotSaver([window, backEnds, env = setup.env](std::string_view name, int width) {
                const engine::window::SaveResult saved =
                    backEnds->saveScreenshot(window, name, width, backEnds->galleryFolder(std::nullopt, env));
                if (saved)
                    engine::Log::Info("photo saved to " + saved.path.string());
                else
                    engine::Log::Error("photo not saved: " + saved.error);
                return saved.ok;
            });
        if (windowed)
            // Cover images of saved games: a 640-pixel-wide copy of the screen keeps them small.
            platform.gallery().SetScreenCapturer([window, backEnds] { return backEnds->capturePng(window, 640); });
#endif
        // Frame saves of the preferences go to the background writer: the frames do not wait for the disk.
        engine.AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, data, engine::Prefs::FrameSaves::Background);
        OnlineServices online;
        const engine::Screen& screen = platform.screen();
        if (!windowed)   // a window reports its own size each frame
            engine::UiSystem::Get().SetScreenSize(
                {static_cast<float>(screen.width()), static_cast<float>(screen.height())});
        // Seeded before the profile and the first scene are made, so that draws during loading
        // repeat from run to run as well.
        engine::Random::Current().InitState(options.seed);

        engine::Dialogs& dialogs = platform.dialogs();
        // The three dialog hooks are set before the first scene loads, so a dialog opened during
        // loading is in the output too.
        dialogs.onShown = [&out](const engine::OpenDialog& d) { out << DescribeDialog(d) << "\n"; };
        dialogs.onAnswered = [&out](const engine::OpenDialog& d, int index) {
            out << "dialog \"" << d.def.title << "\" answered: " << d.def.buttons[static_cast<std::size_t>(index)].label
                << "\n";
        };
        dialogs.onChosen = [&out](const engine::OpenDialog& d, int row) {
            out << "dialog \"" << d.def.title << "\" answered: " << d.list->rows[static_cast<std::size_t>(row)].title
                << "\n";
        };

        out << "game " << platform.application().version() << ", data " << data.string() << ", seed "
            << options.seed << "\n";
        // Has to come before LoadScene: the profile made here must already exist when the scene
        // brings its own GameData, which then gives way.
        if (options.newProfile) SeedNewProfile(data, out);
        const std::string firstScene = options.scene.value_or(kFirstScene);
        engine::SceneManager::LoadScene(firstScene);
        // A failed load is noticed by comparing the active scene's name with the one asked for.
        if (engine::SceneManager::GetActiveScene().name() != firstScene) {
            err << "game: the first scene \"" << firstScene << "\" could not be loaded\n";
            return kExitFailed;
        }

        // The runner is built without a script too; its step list is then empty and the loop never
        // advances it.
        ScriptRunner runner(std::move(steps), scripted, dialogs, setup.press, out);
        runner.SetUiActions(setup.act);
        const bool scripted_run = options.script.has_value();
        const double frameTime = engine.fixedFrameTime();
        // A person playing gets frames at the pace of the clock; scripts and headless runs the fixed time.
        const bool realTime = windowed && !scripted_run;
        // Only the game itself can end a headless run with neither a script nor a time limit:
        // it goes at the display's pace rather than spinning a core at full speed.
        const bool paced = (!windowed && !scripted_run && !options.maxSeconds) || (options.realTime && !realTime);
        // Printed only when pacing was chosen here and not asked for. A frame time of 0.02 s would
        // read as 50 frames a second.
        if (paced && !options.realTime)
            out << "no script and no --max-seconds: running headless at " << std::lround(1 / frameTime)
                << " frames a second until the game quits\n";
        using Clock = std::chrono::steady_clock;
        // In paced and real-time runs this marks when the current frame began, and the sleep at
        // the end of the loop counts from it.
        Clock::time_point frameStart = Clock::now();
        long long frames = 0;
        double elapsed = 0;
        std::size_t nextCapture = 0;
        // The stream drops trailing zeros, so 6.5 gives "at-6.5" and 20 gives "at-20". A capture
        // that fails is reported on err, but the run goes on.
        auto capture = [&](double at) {
            std::ostringstream name;
            name << "at-" << at;
#ifdef GAME_HAS_WINDOW
            if (windowed) {
                const engine::window::SaveResult saved =
                    backEnds->saveScreenshot(window, name.str(), 0, options.captureFolder);
                if (saved) out << "captured " << saved.path.string() << "\n";
                else err << "game: capture " << name.str() << " not saved: " << saved.error << "\n";
                return;
            }
#endif
            err << "game: capture " << name.str() << " not saved: a headless run has no screen\n";
        };
        auto summary = [&] {
            std::ostringstream s;
            s << frames << " frames, " << elapsed << " s";
            return s.str();
        };
        // Kept across frames so reading the scene's name each frame reuses its room;
        // a copy, as a step may load another scene while the runner still reads it.
        std::string activeScene;
        // The order of the checks decides the outcome when several apply at once: a quit comes
        // before the script's end, and the script's end before the time limit. A script that
        // finishes just as the time runs out therefore succeeds.
        for (;;) {
            if (platform.application().quitRequested()) {
                // A quit fails the run when the script is still running at a non-zero step.
                // Otherwise the game's own exit code is returned, unless the last save failed.
                if (scripted_run && runner.status() == ScriptRunner::Status::Running && runner.currentStep() != 0) {
                    err << "game: the game quit during step " << runner.currentStep() << "\n";
                    return kExitFailed;
                }
                out << "quit after " << summary() << "\n";
                return SaveFailed(err) ? kExitFailed : platform.application().exitCode();
            }
            if (scripted_run) {
                activeScene = engine::SceneManager::GetActiveSceneName();
                // Scripted runs are never real-time, so frameTime is exactly what the frame below
                // will advance by.
                ScriptRunner::Status status = runner.Advance(activeScene, frameTime);
                if (status == ScriptRunner::Status::Failed) {
                    err << "game: script " << options.script->string() << ": " << runner.failure() << "\n";
                    return kExitFailed;
                }
                if (status == ScriptRunner::Status::Finished) {
                    out << "profile at the end: " << DescribeProfile() << "\n";
                    out << "script done after " << summary() << "\n";
                    return SaveFailed(err) ? kExitFailed : kExitOk;
                }
            }
            // The small slack absorbs rounding in the sum: ten frames of 0.1 s add up to
            // 0.9999999999999999, which must still count as 1 s. Without it the run would play one
            // frame too many.
            if (options.maxSeconds && elapsed + 1e-9 >= *options.maxSeconds) {
                if (scripted_run) {
                    err << "game: stopped after " << summary() << " (--max-seconds), during step "
                        << runner.currentStep() << "\n";
                    return kExitFailed;
                }
                out << "stopped after " << summary() << "\n";
                return SaveFailed(err) ? kExitFailed : kExitOk;
            }
            double dt = frameTime;
            if (realTime) {
                const Clock::time_point now = Clock::now();
                // A stall of 2 s becomes a single step of 0.1 s, and the nearly empty first
                // interval becomes 1/240 s. As elapsed adds up these clamped steps, it can differ
                // from the time on the clock.
                dt = std::clamp(std::chrono::duration<double>(now - frameStart).count(), 1.0 / 240, 0.1);
                frameStart = now;
            } else if (paced) {
                // Only the start is noted; dt keeps the fixed time. If the frame takes longer than
                // frameTime, the sleep below returns at once and the lost time is not made up.
                frameStart = Clock::now();
            }
            engine.RunFrame(static_cast<float>(dt));
            ++frames;
            elapsed += dt;
            // One frame can pass several capture times: a step from 1.0 to 1.1 s takes both 1.02
            // and 1.05. Walking the list with one index relies on the times rising, which
            // ParseOptions enforces.
            for (; nextCapture < options.captureTimes.size() && elapsed + 1e-9 >= options.captureTimes[nextCapture];
                 ++nextCapture)
                capture(options.captureTimes[nextCapture]);
            // Without vsync the loop would spin; no more frames than the display shows.
            if (realTime || paced) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(frameTime));
        }
    } catch (const std::exception& e) {
        err << "game: " << e.what() << "\n";
        return kExitFailed;
    }
}

int Main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, const RunSetup& setup) {
    // The whole command line has to be valid before --help is honoured, so --help beside an
    // unknown option prints the error and returns kExitUsage.
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        err << "game: " << parsed.error << "\n\n" << UsageText();
        return kExitUsage;
    }
    if (parsed.options.help) {
        out << UsageText();
        return kExitOk;
    }
    return RunGame(parsed.options, out, err, setup);
}

}  // namespace app
