/*
 * Plays whole runs of the game and checks the exit code, the printed text and the files left in a
 * temporary data folder. Play calls Main in this process with captured streams; one test does so
 * in a forked child, and others start the built executable through the shell. RunProbe stands in
 * for game code inside the test scenes: it leaves preferences and dialogs behind, and the tests
 * read those back after the run has ended.
 */
#include "app/game_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/profile/my_game_data.h"
#include "services/account/account_server.h"
#include "tests/support/temp_folder.h"

namespace app {

// Sits in the test scene and uses the device services the way game code
// does: a random draw stored in the preferences, an "Error" dialog whose
// button writes another preference, and quitting the game.
class RunProbe final : public engine::Behaviour {
public:
    bool showDialog = false;
    int quitAfterFrames = 0;  // 0: never quits
    // Without a script to decide the result, this becomes the exit code of the run.
    int quitCode = 0;
    bool saveProfile = false;  // saves a profile the way an event finish does, showing "Error" when it fails

    void Start() override {
        if (saveProfile) {
            MyGameData* profile = engine::GameObject::Create("GameData")->AddComponent<MyGameData>();
            // The exception stops here, as it would in the game, so the run has to learn of the
            // failed save by another way than a throw. AFailedSaveFailsTheRun depends on that.
            try {
                profile->Save();
            } catch (const std::exception& e) {
                engine::Platform::Current().dialogs().Show({"Error", e.what(), {{"Ok", [] {}}}});
            }
        }
        // Leaves the seeded draw on disk, where the seed test compares it between runs.
        engine::Prefs::Current().SetInt("draw", engine::Random::Current().Range(0, 1'000'000));
        // "answered" is written by the button's callback, so finding it later proves that the
        // dialog was answered and not merely closed.
        if (showDialog)
            engine::Platform::Current().dialogs().Show(
                {"Error", "something failed", {{"Ok", [] { engine::Prefs::Current().SetInt("answered", 1); }}}});
    }

    void Update() override {
        // The counter moves only while quitting is asked for, and the equality makes Quit() a
        // single call: with quitAfterFrames 5, the fifth Update quits and later ones do nothing.
        if (quitAfterFrames > 0 && ++frames_ == quitAfterFrames)
            engine::Platform::Current().application().Quit(quitCode);
    }

    // Counts instead of setting a flag, so a test can tell two presses from one.
    void Pressed() { engine::Prefs::Current().SetInt("pressed", engine::Prefs::Current().GetInt("pressed") + 1); }

private:
    int frames_ = 0;
};

// Scene content refers to the component's members by these strings, so renaming one here means
// changing the content too.
ENGINE_REGISTER_COMPONENT(RunProbe) {
    type.Field<&RunProbe::showDialog>("showDialog")
        .Field<&RunProbe::quitAfterFrames>("quitAfterFrames")
        .Field<&RunProbe::quitCode>("quitCode")
        .Field<&RunProbe::saveProfile>("saveProfile")
        .Method<&RunProbe::Pressed>("Pressed");
}

namespace {

using testing_support::TempFolder;

// Taken from the source tree through a build definition, so the tests do not depend on the working
// directory.
const std::filesystem::path kContent = std::filesystem::path(GAME_SOURCE_DIR) / "tests/app/content";

// The value Main returned and all it wrote to its two streams.
struct RunOutput {
    int code;
    std::string out, err;
};

// One in-process run with the test content; `script` (when not empty) is
// written to a file and passed with --script.
RunOutput Play(const TempFolder& dir, std::vector<std::string> args, const std::string& script = "",
         std::filesystem::path content = kContent) {
    if (!script.empty()) {
        std::ofstream(dir / "script.json") << script;
        args.push_back("--script");
        args.push_back((dir / "script.json").string());
    }
    // The views point into the strings of args, so they are made after the last push_back; a later
    // one could move the strings and leave the views dangling.
    std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    RunSetup setup;
    setup.contentDirectory = std::move(content);
    // No test run opens a window, whatever display the machine has.
    setup.env = [](std::string_view name) -> std::optional<std::string> {
        // Hiding both variables also gives the "no display" case its fallback to headless, even on
        // a machine with a desktop.
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") return std::nullopt;
        return engine::ProcessEnvironment()(name);
    };
    int code = Main(views, out, err, setup);
    return {code, out.str(), err.str()};
}

bool Has(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

// Simulated time runs at 60 frames a second, so 0.25 s is 15 frames and 0.5 s is 30. The played
// script ends after 31, one more than its 0.5 s wait. Running out of time is a success without a
// script, reported on standard output, but a failure while script steps remain, reported on the
// error stream. The misspelt "wiat" is refused when the script is read, so it counts as wrong
// usage, not as a failed step.
TEST(GameRun, ExitCodesOfWholeRuns) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string script;
        int code;
        // A fragment to be found in standard output; the text around it is not compared.
        const char* inOut;
        // The same for the error stream, where failures name the step by its number, counted from
        // 1.
        const char* inErr;
    } cases[] = {
        {"help", {"--help"}, "", kExitOk, "usage: game", ""},
        {"bad argument", {"--headless", "--frobnicate"}, "", kExitUsage, "", "unknown argument"},
        {"bad seed", {"--headless", "--seed", "x"}, "", kExitUsage, "", "usage: game"},
        {"no display", {"--max-seconds", "0.25"}, "", kExitOk, "stopped after 15 frames", "; running headless"},
        {"malformed script", {"--headless"}, "[{\"wiat\": 1}]", kExitUsage, "", "step 1: unknown step \"wiat\""},
        {"script played", {"--headless"},
         R"([{"expectScene": "SplashScreen"}, {"answerDialog": "Ok", "title": "Error", "within": 0.1}, {"wait": 0.5}])", kExitOk,
         "script done after 31 frames", ""},
        {"script step fails", {"--headless"}, R"([{"answerDialog": "Ok", "within": 0.1}, {"expectScene": "MainMenuSimple"}])",
         kExitFailed, "", "step 2 (expect scene MainMenuSimple) failed"},
        {"time runs out", {"--headless", "--max-seconds", "0.5"}, R"([{"wait": 2}])", kExitFailed, "",
         "stopped after 30 frames"},
        {"press a missing widget", {"--headless"}, R"([{"waitFrames": 1}, {"press": "Canvas/Gone"}])", kExitFailed, "",
         "step 2 (press Canvas/Gone) failed: no object at"},
        {"toggle a button", {"--headless"}, R"([{"toggle": "Canvas/Go", "on": true}])", kExitFailed, "",
         "step 1 (toggle Canvas/Go on) failed: 'Canvas/Go' reaches a Button at 'Canvas/Go', not a Toggle"},
        {"timed run without a script", {"--headless", "--max-seconds", "0.25"}, "", kExitOk,
         "stopped after 15 frames", ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so preferences saved by one cannot change the next.
        TempFolder dir;
        std::vector<std::string> args = c.args;
        // Appended after the case's own arguments, so the bad ones are met first and no run
        // touches a player's real data.
        args.insert(args.end(), {"--data", (dir / "data").string()});
        RunOutput r = Play(dir, args, c.script);
        // Both streams are printed on a mismatch, since the exit code alone does not say which
        // step went wrong.
        EXPECT_EQ(r.code, c.code) << c.label << "\nout:\n" << r.out << "err:\n" << r.err;
        EXPECT_TRUE(Has(r.out, c.inOut)) << c.label << "\nout:\n" << r.out;
        EXPECT_TRUE(Has(r.err, c.inErr)) << c.label << "\nerr:\n" << r.err;
    }
}

TEST(GameRun, PrintsSceneLoadsDialogsAndSteps) {
    TempFolder dir;
    RunOutput r = Play(dir, {"--headless", "--data", (dir / "data").string()}, R"([{"answerDialog": "Ok", "within": 0.1}])");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Checks that each line is present, not the order in which they appear.
    for (const char* line : {"Scene loaded: SplashScreen", "dialog \"Error\": something failed [Ok]",
                             "step 1: answer dialog with Ok", "dialog \"Error\" answered: Ok"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\nout:\n" << r.out;
}

TEST(GameRun, PreferencesAndTheDrawsFollowTheSeed) {
    auto drawWith = [](const char* seed) {
        // Each draw starts from an empty folder, so the seed is the one thing that differs between
        // the runs.
        TempFolder dir;
        auto data = dir / "data";
        RunOutput r = Play(dir, {"--headless", "--seed", seed, "--data", data.string()}, R"([{"answerDialog": "Ok", "within": 0.1}])");
        EXPECT_EQ(r.code, kExitOk) << r.err;
        // Opened anew from the folder after Main has returned, so the values seen here were really
        // written to disk.
        engine::Prefs stored(data);
        EXPECT_EQ(stored.GetInt("answered"), 1) << "saved by the run";
        // -1 marks a draw that was never stored. Two such runs would compare as equal, and the
        // check for a >= 0 below catches that.
        return stored.GetInt("draw", -1);
    };
    // The seeds are fixed, so the comparison gives the same result on every run of the test and
    // does not hang on chance.
    int a = drawWith("7"), b = drawWith("7"), c = drawWith("8");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GE(a, 0);
}

TEST(GameRun, PressStepsReachTheSceneWidgets) {
    TempFolder dir;
    auto data = dir / "data";
    RunOutput r = Play(dir, {"--headless", "--data", data.string()},
                       R"([{"answerDialog": "Ok", "within": 0.1}, {"press": "Canvas/Go"}, {"press": "Canvas/Go"}])");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // Exactly 2: one call of Pressed for each press step.
    EXPECT_EQ(engine::Prefs(data).GetInt("pressed"), 2);
}

TEST(GameRun, DamagedPreferencesAreReportedAndKept) {
    TempFolder dir;
    auto data = dir / "data";
    std::filesystem::create_directories(data);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run reads it.
    std::ofstream(data / "prefs.json") << "{ not json";
    RunOutput r = Play(dir, {"--headless", "--data", data.string()}, R"([{"answerDialog": "Ok", "within": 0.1}])");
    // Damaged preferences are reported, yet do not fail the run.
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(Has(r.out, "[Error] preferences file")) << r.out;
    // The old text must survive under the new name, byte for byte, so that a player's settings
    // could still be recovered by hand.
    std::ifstream kept(data / "prefs.json.damaged");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{ not json");
}

// The game shows a failed save in its dialog and keeps the old file; the run
// must still fail. A folder the game may not write to makes the save fail;
// root writes anywhere, so the run is made from a child that gave root up.
TEST(GameRun, AFailedSaveFailsTheRun) {
    const auto content = std::filesystem::path(GAME_SOURCE_DIR) / "tests/app/content_saving";
    struct Case {
        const char* label;
        bool writable;
        int code;
        // Searched for in the error stream alone, though the child sends both streams back as one
        // text.
        const char* inErr;
    } cases[] = {
        {"saved", true, kExitOk, ""},
        {"read-only data folder", false, kExitFailed, "game: the profile was not saved: Save failed:"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        auto data = dir / "data";
        std::filesystem::create_directories(data);
        // The child may run under another user ID and still has to get through this folder to
        // reach the data and the script.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::filesystem::permissions(data, c.writable ? std::filesystem::perms::all
                                                      : std::filesystem::perms::owner_all |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::group_exec |
                                                            std::filesystem::perms::others_read |
                                                            std::filesystem::perms::others_exec);
        std::ofstream(dir / "script.json") << R"([{"answerDialog": "Ok", "title": "Error", "within": 0.2}])";
        if (c.writable) std::filesystem::remove(dir / "script.json");
        // Made before the fork so that both processes hold it; it carries the child's output back,
        // as the child's string streams are lost with it.
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on every path. Returning would run the remaining tests a
        // second time, and a plain exit would flush buffers copied from the parent.
        if (child == 0) {
            ::close(pipeEnds[0]);
            // The group goes first: once the user ID is given up, the process may no longer change
            // its group. 100 and 101 mark trouble in the child itself, as opposed to a result of
            // the run.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
            std::vector<std::string> args = {"--headless", "--data", data.string()};
            // The failing save puts up a dialog that the script must answer. A good save shows
            // none, so that run is ended by time, after 0.1 s or 6 frames.
            if (!c.writable) args.insert(args.end(), {"--script", (dir / "script.json").string()});
            else args.insert(args.end(), {"--max-seconds", "0.1"});
            RunOutput r = Play(dir, args, "", content);
            // Errors come first and the marker divides the two, which lets the parent cut the text
            // at "--out--".
            const std::string text = r.err + "\n--out--\n" + r.out;
            if (::write(pipeEnds[1], text.data(), text.size()) < 0) ::_exit(101);
            ::_exit(r.code);
        }
        ::close(pipeEnds[1]);
        std::string text;
        char chunk[4096];
        // Read to the end before waiting. A child with more output than the pipe holds would block
        // in write, and waitpid would then never return. The loop ends because the parent has
        // closed its own writing end.
        for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code to compare, so the test stops here.
        ASSERT_TRUE(WIFEXITED(status)) << c.label;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.label << "\n" << text;
        // Cut at the marker, so the same words on standard output would not satisfy the check.
        EXPECT_TRUE(Has(text.substr(0, text.find("--out--")), c.inErr)) << c.label << "\n" << text;
        if (!c.writable) {
            EXPECT_TRUE(Has(text, "dialog \"Error\"")) << c.label << ": the game's own dialog still shows\n" << text;
            // A failed first save must not leave a partly written profile under the real name.
            EXPECT_FALSE(std::filesystem::exists(data / "_icon.ico")) << c.label;
        }
    }
}

// --new-profile fills an empty folder but must leave an existing save alone, even one it cannot
// read, because the player's progress may still be in it.
TEST(GameRun, NewProfileNeverReplacesAProfileItCouldNotRead) {
    struct Case {
        const char* label;
        std::string save;  // empty: no save file
        const char* inOut;
    } cases[] = {
        {"empty folder", "", "new profile: owns a Brawler"},
        {"damaged save", "not a save at all", "holds a profile that could not be read"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        auto data = dir / "data";
        std::filesystem::create_directories(data);
        if (!c.save.empty()) std::ofstream(data / "_icon.ico") << c.save;
        // 0.05 s is 3 frames, which also shows that the outcome does not need a long run.
        RunOutput r = Play(dir, {"--headless", "--new-profile", "--data", data.string(), "--max-seconds", "0.05"});
        // Both cases exit normally: declining to replace a save is reported, not treated as a
        // failure.
        EXPECT_EQ(r.code, kExitOk) << c.label << "\n" << r.err;
        EXPECT_TRUE(Has(r.out, c.inOut)) << c.label << "\n" << r.out;
        // Binary, so the comparison below is of the exact bytes on disk.
        std::ifstream in(data / "_icon.ico", std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!c.save.empty()) EXPECT_EQ(kept, c.save) << c.label << ": the unread save is left as it was";
        else EXPECT_FALSE(kept.empty()) << c.label;
    }
}

TEST(GameRun, ARunEndingBeforeTheAccountServiceAnswersStillWritesTheUserData) {
    // Three frames take a few milliseconds: far less than the login and the
    // writes its answer sends. The seeded profile carries the account singleton.
    TempFolder dir;
    services::account::AccountServerConfig config;
    config.database = dir / "accounts.db";
    // Declared after dir, so it is destroyed first, while the folder with its database still
    // exists.
    services::account::AccountServer server(config);
    server.Start();
    auto data = dir / "data";
    std::filesystem::create_directories(data);
    // Points the run at this test's own server instead of any configured one.
    std::ofstream(data / "online.json") << "{\"accountServiceHost\": \"" << server.url() << "\"}";
    RunOutput r = Play(dir, {"--headless", "--new-profile", "--data", data.string(), "--max-seconds", "0.05"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The run leaves its device identifier in this file, and the server knows the account by the
    // same text, which links the two sides.
    std::ifstream idFile(data / "device_id");
    std::string device;
    std::getline(idFile, device);
    auto account = server.store().FindByCustomId(device);
    // Stops the test here, since account is dereferenced next. It also tells a login that never
    // happened from a write that was lost after it.
    ASSERT_TRUE(account) << "the run did not log in\n" << r.out;
    auto userData = server.store().UserData(account->playFabId);
    // Must hold before at() is called, which throws on a missing key.
    ASSERT_TRUE(userData.contains("DriverXP")) << "the login's write was lost at the end of the run\n" << r.out;
    EXPECT_EQ(userData.at("DriverXP"), "0");
}

// Whichever comes first decides the result. The game's quit gives its own code, 3, when no script
// is playing. A script that finishes after 2 frames beats the quit in frame 5 and succeeds. One
// still waiting for its 10 frames is cut off by the quit, and that is a failure whatever code the
// game gave.
TEST(GameRun, QuittingEndsTheRunWithTheGamesCode) {
    // The quitting scene quits with code 3 in its fifth frame.
    const auto content = std::filesystem::path(GAME_SOURCE_DIR) / "tests/app/content_quitting";
    struct Case {
        const char* label;
        std::string script;
        int code;
        const char* inOut;
        const char* inErr;
    } cases[] = {
        {"no script", "", 3, "running headless at 60 frames a second until the game quits", ""},
        {"no script, quitting", "", 3, "quit after 5 frames", ""},
        {"script done first", R"([{"waitFrames": 2}])", kExitOk, "script done after 2 frames", ""},
        {"quit during a step", R"([{"waitFrames": 10}])", kExitFailed, "", "the game quit during step 1"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        RunOutput r = Play(dir, {"--headless", "--data", (dir / "data").string()}, c.script, content);
        EXPECT_EQ(r.code, c.code) << c.label << "\nout:\n" << r.out << "err:\n" << r.err;
        EXPECT_TRUE(Has(r.out, c.inOut)) << c.label << "\nout:\n" << r.out;
        EXPECT_TRUE(Has(r.err, c.inErr)) << c.label << "\nerr:\n" << r.err;
    }
}

// Five frames have four gaps between them, so at least 4/60 s, about 0.067 s, must pass. Only the
// lower bound is checked, so a slow machine cannot break the test.
TEST(GameRun, AHeadlessRunWithNothingToEndItKeepsTheFramePace) {
    // The quitting scene quits in its fifth frame: at 60 frames a second that is no sooner than 4/60 s.
    const auto content = std::filesystem::path(GAME_SOURCE_DIR) / "tests/app/content_quitting";
    TempFolder dir;
    // A steady clock, so an adjustment of the system time cannot distort the measurement.
    const auto start = std::chrono::steady_clock::now();
    RunOutput r = Play(dir, {"--headless", "--data", (dir / "data").string()}, "", content);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_GE(seconds, 4.0 / 60) << "the frames were not paced";
}

// No script, time limit or quitting scene is there to end this run, so the failed load has to end
// it by itself.
TEST(GameRun, MissingFirstSceneStopsTheRun) {
    TempFolder dir;
    RunOutput r = Play(dir, {"--headless", "--data", (dir / "data").string()}, "",
                 std::filesystem::path(GAME_SOURCE_DIR) / "tests/app/content_without_scenes");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_TRUE(Has(r.err, "the first scene \"SplashScreen\" could not be loaded")) << r.err;
}

// Reads each script without playing it, which finds misspelt steps cheaply, in scripts that no
// other test plays too.
TEST(GameRun, ShippedScriptsAreWellFormed) {
    const auto folder = std::filesystem::path(GAME_CONTENT_DIR) / "scripts";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++count;
        EXPECT_EQ(LoadScript(entry.path()).error, "") << entry.path();
    }
    // Without this, a folder holding no scripts would pass unnoticed.
    EXPECT_GT(count, 0);
}

TEST(GameRun, TheSplashScreenScriptPlaysOnTheGamesContent) {
    TempFolder dir;
    std::string script = (std::filesystem::path(GAME_CONTENT_DIR) / "scripts/splash_screen.json").string();
    std::vector<std::string> args = {"--headless", "--data", (dir / "data").string(), "--script", script};
    std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    // Calls Main without a RunSetup, unlike Play, so the game finds its own content and the real
    // environment applies. That is why --headless matters here.
    EXPECT_EQ(Main(views, out, err), kExitOk) << err.str();
    EXPECT_TRUE(Has(out.str(), "Scene loaded: SplashScreen")) << out.str();
}

// Goes through the real process, so it also covers the way from Main's result to the exit status.
// A script that cannot be found is wrong usage, just like an unknown argument or a negative time.
TEST(GameRun, TheExecutableExitsWithTheDocumentedCodes) {
    TempFolder dir;
    std::ofstream(dir / "ok.json") << R"([{"waitFrames": 2}])";
    std::string game = GAME_EXECUTABLE;
    std::string data = (dir / "data").string();
    struct Case { std::string args; int code; } cases[] = {
        {"--help", kExitOk},
        {"--headless --nonsense", kExitUsage},
        {"--headless --max-seconds -3", kExitUsage},
        {"--headless --data " + data + " --script " + (dir / "ok.json").string(), kExitOk},
        {"--headless --data " + data + " --script " + (dir / "absent.json").string(), kExitUsage},
    };
    for (const Case& c : cases) {
        // The output is thrown away; the tests above check the texts, and this one the codes.
        std::string command = game + " " + c.args + " >/dev/null 2>&1";
        // system() returns a wait status, not the exit code, so it has to be unpacked with the
        // macros below.
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
    }
}

// The window module is looked for beside the executable alone: a copy of the
// game in a folder without a usable one says why and plays headless.
TEST(GameRun, WithoutItsWindowModuleTheGameSaysWhyAndGoesOnHeadless) {
    const std::filesystem::path game = GAME_EXECUTABLE;
    // Without a module built beside the game, this build has no window support to lose, so there
    // is nothing to test.
    if (!std::filesystem::exists(game.parent_path() / "game_window.so"))
        GTEST_SKIP() << "this build has no window module";
    // A null moduleText puts no file there at all; otherwise the file exists but cannot be loaded.
    struct Case { const char* label; const char* moduleText; const char* why; } cases[] = {
        {"missing", nullptr, "No such file"},
        {"not a module", "not a shared object\n", "game_window.so"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::filesystem::path copy = dir / "game";
        std::error_code ec;
        // A hard link and not a symbolic one, which could be resolved back to the original folder,
        // where the working module lies.
        std::filesystem::create_hard_link(game, copy, ec);  // the same file, run from another folder
        // Hard links cannot cross file systems, and the temporary folder may be on another one, so
        // a real copy is the fallback.
        if (ec) std::filesystem::copy_file(game, copy);
        if (c.moduleText) std::ofstream(dir / "game_window.so") << c.moduleText;
        // DISPLAY is set so that the game tries for a window even on a machine without a display;
        // otherwise it could go headless before looking for the module.
        const std::string command = "DISPLAY=:0 " + copy.string() + " --data " + (dir / "data").string() +
                                    " --max-seconds 0.05 >/dev/null 2>" + (dir / "err.txt").string();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.label;
        EXPECT_EQ(WEXITSTATUS(status), kExitOk) << c.label;
        std::ifstream in(dir / "err.txt");
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The full path in the message proves that the module was looked for beside the copy, not
        // beside the original.
        EXPECT_NE(err.find("game: the window module " + (dir / "game_window.so").string() + " could not be loaded: "),
                  std::string::npos)
            << c.label << ": " << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.label << ": " << err;
        // The same ending as in the "no display" case: the run says that it goes on, and the exit
        // code above confirms that it did.
        EXPECT_NE(err.find("; running headless"), std::string::npos) << c.label << ": " << err;
    }
}

}  // namespace
}  // namespace app
