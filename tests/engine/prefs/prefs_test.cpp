/*
 * Exercises a store of ints, floats and strings kept as JSON in one file of a folder. Setters
 * change memory and mark the store dirty, Save writes the file and clears the mark, and a second
 * Prefs on the same folder shows what a later run would read. A damaged file is moved aside and
 * defaults take over, while an unreadable one stays in place. Under an Engine, changes are saved
 * when a frame or the engine ends, either directly or by a background write that tests await with
 * WaitForAllBackgroundWrites.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

std::string FileText(const std::filesystem::path& p) { return ReadWholeFile(p).bytes; }

TEST(Prefs, MissingKeysGiveTheirDefaults) {
    TempFolder dir;
    Prefs prefs(dir.path());
    EXPECT_TRUE(prefs.loadError().empty());
    EXPECT_EQ(prefs.GetInt("Resolution", 110), 110);
    EXPECT_EQ(prefs.GetInt("Resolution"), 0);
    EXPECT_EQ(prefs.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(prefs.GetString("SteeringType", "Buttons"), "Buttons");
    EXPECT_EQ(prefs.GetString("SteeringType"), "");
    // A default is handed back but not stored, so the key is still missing and the store still
    // clean.
    EXPECT_FALSE(prefs.HasKey("Resolution"));
    EXPECT_FALSE(prefs.dirty());
}

TEST(Prefs, ValuesSurviveSaveAndReopen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct IntCase { const char* key; int value; } ints[] = {
        {"Quality", 2}, {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"Level Completed: 01 - Track||6Cyl", 1},
    };
    struct FloatCase { const char* key; float value; } floats[] = {
        {"Volume", 0.5f}, {"tenth", 0.1f}, {"tiny", 1e-45f}, {"big", 3.4028235e38f}, {"neg", -0.0f},
        {"nan", nan}, {"inf", inf}, {"-inf", -inf},
    };
    // The explicit lengths keep bytes that a C string would lose: 4 covers \xff, \xfe, the NUL and
    // the x after it. Neither that value nor the key ending in \xc0\xaf is valid UTF-8, so plain
    // JSON text cannot hold them. The unicode literal is split after \x9f because the hex escape
    // would otherwise swallow the e as another digit.
    struct StringCase { std::string key, value; } strings[] = {
        {"SteeringType", "Tilt"}, {"empty", ""}, {"unicode", "Stra\xc3\x9f" "e \xe2\x82\xac"},
        {"quotes", "say \"hi\"\n\t\\"}, {"bytes", std::string("\xff\xfe\0x", 4)},
        {std::string("key \xc0\xaf", 6), "value under a non-UTF-8 key"},
    };
    TempFolder dir;
    {
        Prefs prefs(dir.path());
        for (auto [k, v] : ints) prefs.SetInt(k, v);
        for (auto [k, v] : floats) prefs.SetFloat(k, v);
        for (const auto& c : strings) prefs.SetString(c.key, c.value);
        EXPECT_TRUE(prefs.dirty());
        FileResult r = prefs.Save();
        ASSERT_TRUE(r) << r.error;
        EXPECT_FALSE(prefs.dirty());
    }
    Prefs prefs(dir.path());
    ASSERT_TRUE(prefs.loadError().empty()) << prefs.loadError();
    for (auto [k, v] : ints) EXPECT_EQ(prefs.GetInt(k, -1), v) << k;
    for (auto [k, v] : floats) {
        float got = prefs.GetFloat(k, 7);
        // NaN is unequal to itself and needs isnan. The other branch compares signs as well,
        // because -0.0f == 0.0f holds and a lost sign would go unnoticed.
        if (std::isnan(v)) EXPECT_TRUE(std::isnan(got)) << k;
        else {
            EXPECT_EQ(got, v) << k;
            EXPECT_EQ(std::signbit(got), std::signbit(v)) << k;
        }
    }
    for (const auto& c : strings) EXPECT_EQ(prefs.GetString(c.key, "default"), c.value) << c.key;
}

// Reads do not convert: asking for an int where 75.0f is stored gives the caller's 110, not 75.
TEST(Prefs, ReadingAsAnotherTypeGivesTheDefault) {
    TempFolder dir;
    Prefs prefs(dir.path());
    prefs.SetFloat("Resolution", 75.0f);
    EXPECT_EQ(prefs.GetInt("Resolution", 110), 110);
    EXPECT_EQ(prefs.GetString("Resolution", "x"), "x");
    EXPECT_EQ(prefs.GetFloat("Resolution", 0), 75.0f);
    prefs.SetInt("Resolution", 75);  // a set replaces the type too
    EXPECT_EQ(prefs.GetInt("Resolution", 110), 75);
    EXPECT_EQ(prefs.GetFloat("Resolution", -1), -1);
}

TEST(Prefs, DeleteKeyAndDeleteAll) {
    TempFolder dir;
    Prefs prefs(dir.path());
    prefs.SetInt("a", 1);
    prefs.SetString("b", "two");
    // Saved first so that dirty is false here; otherwise the check after deleting the missing key
    // would show nothing.
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("missing");
    EXPECT_FALSE(prefs.dirty()) << "deleting a missing key changes nothing";
    prefs.DeleteKey("a");
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(prefs.HasKey("b"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(Prefs(dir.path()).HasKey("a"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("b"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(Prefs(dir.path()).HasKey("b"));
}

// A set counts as a change by type and stored value, not by ==. NaN over NaN is no change although
// NaN != NaN, and -0.0f over 0.0f is one although the two compare equal.
TEST(Prefs, SettingTheValueAKeyHoldsIsNoChange) {
    // Being constexpr lets the lambdas read it without a capture, which would stop them converting
    // to the function pointer in Case.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* label;
        void (*set)(Prefs&);
        bool changes;
    } cases[] = {
        {"the same int", [](Prefs& p) { p.SetInt("i", 3); }, false},
        {"the same float", [](Prefs& p) { p.SetFloat("f", 0.0f); }, false},
        {"the same NaN", [](Prefs& p) { p.SetFloat("nan", kNaN); }, false},
        {"the same string", [](Prefs& p) { p.SetString("s", "text"); }, false},
        {"another int", [](Prefs& p) { p.SetInt("i", 4); }, true},
        {"-0 for 0", [](Prefs& p) { p.SetFloat("f", -0.0f); }, true},
        {"the same number as another type", [](Prefs& p) { p.SetFloat("i", 3.0f); }, true},
        {"the same text under a new key", [](Prefs& p) { p.SetString("t", "text"); }, true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        {
            Prefs stored(dir.path());
            stored.SetInt("i", 3);
            stored.SetFloat("f", 0.0f);
            stored.SetFloat("nan", kNaN);
            stored.SetString("s", "text");
            ASSERT_TRUE(stored.Save());
        }
        Prefs prefs(dir.path());
        const std::string before = FileText(prefs.file());
        c.set(prefs);
        EXPECT_EQ(prefs.dirty(), c.changes) << c.label;
        ASSERT_TRUE(prefs.Save()) << c.label;
        EXPECT_EQ(FileText(prefs.file()) != before, c.changes) << c.label;
    }
}

TEST(Prefs, NothingReachesTheFileBeforeSave) {
    TempFolder dir;
    Prefs prefs(dir.path());
    prefs.SetInt("a", 1);
    EXPECT_FALSE(std::filesystem::exists(prefs.file()));
    EXPECT_FALSE(Prefs(dir.path()).HasKey("a"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_TRUE(Prefs(dir.path()).HasKey("a"));
}

TEST(Prefs, DamagedFileIsKeptAsideAndDefaultsAreUsed) {
    // One bad part condemns the whole file: with the key given twice, a reads as the default 42,
    // not as 1 or 2. The format must be 1, extra fields are refused, and an entry needs a key and
    // a single value of the right kind. 2147483648 is INT_MAX + 1.
    struct Case { const char* label; std::string text; } cases[] = {
        {"empty", ""},
        {"cut short", R"({"format":1,"prefs":[{"key":"a","int":1})"},
        {"garbage", std::string("\x00\x01\x02garbage", 10)},
        {"a list", "[]"},
        {"unknown format", R"({"format":2,"prefs":[]})"},
        {"extra field", R"({"format":1,"prefs":[],"more":0})"},
        {"prefs not a list", R"({"format":1,"prefs":{}})"},
        {"entry without a key", R"({"format":1,"prefs":[{"int":1}]})"},
        {"entry without a value", R"({"format":1,"prefs":[{"key":"a"}]})"},
        {"two values", R"({"format":1,"prefs":[{"key":"a","int":1,"float":2}]})"},
        {"int too large", R"({"format":1,"prefs":[{"key":"a","int":2147483648}]})"},
        {"int that is a float", R"({"format":1,"prefs":[{"key":"a","int":1.5}]})"},
        {"float out of range", R"({"format":1,"prefs":[{"key":"a","float":1e300}]})"},
        {"float text", R"({"format":1,"prefs":[{"key":"a","float":"many"}]})"},
        {"string number", R"({"format":1,"prefs":[{"key":"a","string":5}]})"},
        {"bad hex", R"({"format":1,"prefs":[{"key":"a","string":{"hex":"zz"}}]})"},
        {"key twice", R"({"format":1,"prefs":[{"key":"a","int":1},{"key":"a","int":2}]})"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Prefs opens it.
        std::ofstream(dir / Prefs::kFileName, std::ios::binary) << c.text;
        Prefs prefs(dir.path());
        EXPECT_NE(prefs.loadError().find("damaged"), std::string::npos) << c.label << ": " << prefs.loadError();
        EXPECT_NE(prefs.loadError().find("prefs.json.damaged"), std::string::npos) << c.label;
        EXPECT_EQ(prefs.GetInt("a", 42), 42) << c.label;
        EXPECT_EQ(FileText(dir / "prefs.json.damaged"), c.text) << c.label << ": kept byte for byte";
        prefs.SetInt("b", 3);
        // Once the damaged file has been moved aside the store can save again, unlike after a file
        // it may not read.
        ASSERT_TRUE(prefs.Save()) << c.label;
        EXPECT_EQ(Prefs(dir.path()).GetInt("b"), 3) << c.label;
        EXPECT_EQ(FileText(dir / "prefs.json.damaged"), c.text) << c.label << ": the saved store did not replace it";
    }
}

// Printing a deeply nested value for the message recursed until the stack
// ran out, before the file was set aside: the game then crashed at every start.
TEST(Prefs, DeeplyNestedFilesAreSetAsideWithoutPrintingThem) {
    // Wraps a 0 in depth pairs of open and close: nest("[", "]", 2) gives [[0]].
    auto nest = [](std::string open, std::string close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "0";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case { const char* label; std::string text; } cases[] = {
        {"nested format", R"({"format":)" + nest("[", "]", 200000) + R"(,"prefs":[]})"},
        {"nested entry", R"({"format":1,"prefs":[)" + nest("{\"k\":", "}", 200000) + "]}"},
        {"nested key", R"({"format":1,"prefs":[{"key":)" + nest("[", "]", 300) + R"(,"int":1}]})"},
        {"a format that is a list", R"({"format":[1],"prefs":[]})"},
        {"an entry that is a number", R"({"format":1,"prefs":[7]})"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::ofstream(dir / Prefs::kFileName, std::ios::binary) << c.text;
        Prefs prefs(dir.path());
        EXPECT_NE(prefs.loadError().find("damaged"), std::string::npos) << c.label << ": " << prefs.loadError();
        // Even the shallowest nested case would break this limit if it were printed: 300 brackets
        // on both sides of the 0 make 601 characters.
        EXPECT_LT(prefs.loadError().size(), 400u) << c.label << ": the message describes, it does not print";
        EXPECT_EQ(FileText(dir / "prefs.json.damaged"), c.text) << c.label;
        prefs.SetInt("b", 3);
        EXPECT_TRUE(prefs.Save()) << c.label;
    }
}

// A file this user may not read is not damage: it stays where it is and the
// run neither moves it nor writes over it. Root reads everything, so the
// check runs in a child that has given root up.
TEST(Prefs, AFileThisUserMayNotReadIsLeftAsItIs) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up root with setuid may no longer
        // change its group. Exit code 10 cannot be mistaken for the failure count, which reaches 4
        // at most.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        // A gtest failure recorded in the child would be lost with it, so failed checks are
        // counted and the count becomes the exit status.
        int failures = 0;
        {
            // Made after root is given up, so the child owns the folder and could still rename or
            // replace the file, whatever the file's own mode. The inner scope lets destructors run
            // before _exit, which skips them.
            TempFolder dir;
            const std::string text = R"({"format":1,"prefs":[{"key":"a","int":5}]})";
            std::ofstream(dir / Prefs::kFileName) << text;
            ::chmod((dir / Prefs::kFileName).c_str(), 0);
            Prefs prefs(dir.path());
            failures += prefs.loadError().find("permission denied") == std::string::npos;
            failures += std::filesystem::exists(dir / "prefs.json.damaged");
            prefs.SetInt("a", 6);
            // A successful save counts as a failure here, because it would have put 6 over a file
            // that could not be read.
            failures += static_cast<bool>(prefs.Save());
            ::chmod((dir / Prefs::kFileName).c_str(), 0600);
            failures += FileText(dir / Prefs::kFileName) != text;
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 10) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child";
}

TEST(Prefs, ProcessKilledDuringSaveKeepsTheLastSavedValues) {
    TempFolder dir;
    {
        Prefs prefs(dir.path());
        prefs.SetInt("Quality", 1);
        prefs.SetString("SteeringType", "Slider");
        ASSERT_TRUE(prefs.Save());
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs prefs(dir.path());
        prefs.SetInt("Quality", 5);
        for (int i = 0; i < 2000; ++i) prefs.SetString("filler " + std::to_string(i), std::string(40, 'x'));
        // SIGKILL cannot be caught, so the child stops inside Save with no destructor or cleanup
        // run. The filler values alone come to 2000 * 40 = 80000 bytes, so there is plenty left to
        // lose if the new text went straight over the old.
        prefs.SetWriteHooks({.afterChunk = [](std::size_t) { ::raise(SIGKILL); }, .beforeRename = {}});
        prefs.Save();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Shows that the hook did fire: had Save returned, the child would have exited normally and
    // the checks below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs prefs(dir.path());
    EXPECT_TRUE(prefs.loadError().empty()) << prefs.loadError();
    EXPECT_EQ(prefs.GetInt("Quality"), 1);
    EXPECT_EQ(prefs.GetString("SteeringType"), "Slider");
    EXPECT_FALSE(prefs.HasKey("filler 0"));
}

TEST(Prefs, FailedSaveStaysDirtyForTheNextTry) {
    TempFolder dir;
    auto folder = dir / "gone";
    std::filesystem::create_directory(folder);
    Prefs prefs(folder);
    prefs.SetInt("a", 1);
    // A missing folder makes the write fail for root too, which a permission bit would not.
    std::filesystem::remove(folder);
    FileResult r = prefs.Save();
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(prefs.dirty());
    std::filesystem::create_directory(folder);
    // No value is set again before this second try; the change kept from the failed one is what
    // gets written.
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(folder).GetInt("a"), 1);
}

TEST(Prefs, TheEngineSavesAtTheEndOfAFrameThatChangedSomething) {
    TempFolder dir;
    Engine engine;
    Prefs& prefs = engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, dir.path());
    // Adding the store as a subsystem makes it the current one. With an engine but no such call,
    // Current gives a store in memory, as a later test shows.
    EXPECT_EQ(&Prefs::Current(), &prefs);
    engine.RunFrame();
    EXPECT_FALSE(std::filesystem::exists(prefs.file())) << "nothing changed, nothing written";
    prefs.SetString("NavigationType", "StreetCruise");
    engine.RunFrame();
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(Prefs(dir.path()).GetString("NavigationType"), "StreetCruise");
}

TEST(Prefs, EndingTheEngineSavesTheLastChanges) {
    TempFolder dir;
    {
        Engine engine;
        // No frame runs in this scope, so the 500 can reach the file only through the engine's
        // end.
        engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, dir.path()).SetInt("coins", 500);
    }
    EXPECT_EQ(Prefs(dir.path()).GetInt("coins"), 500);
}

TEST(Prefs, WithoutAFolderTheStoreIsInMemory) {
    Engine engine;
    Prefs& prefs = Prefs::Current();
    prefs.SetInt("Quality", 4);
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(prefs.GetInt("Quality"), 4);
    EXPECT_TRUE(prefs.file().empty());
}

TEST(Prefs, DamagedFileIsLoggedAsAnError) {
    TempFolder dir;
    std::ofstream(dir / Prefs::kFileName) << "]";
    // The capture has to exist before the store, because the damage is logged while the
    // constructor loads the file.
    LogCapture log;
    Prefs prefs(dir.path());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged")) << prefs.loadError();
}

TEST(Prefs, FailedFrameSaveIsLoggedOnce) {
    TempFolder dir;
    auto folder = dir / "gone";
    std::filesystem::create_directory(folder);
    Engine engine;
    Prefs& prefs = engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, folder);
    std::filesystem::remove(folder);
    LogCapture log;
    prefs.SetInt("a", 1);
    // Three frames end with the change unsaved, yet one error is logged. The store stays dirty, so
    // the next frame after the folder returns saves it without a new set.
    engine.RunFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    std::filesystem::create_directory(folder);
    engine.RunFrame();
    EXPECT_FALSE(prefs.dirty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Reads through a plain stream rather than the engine's own file functions, so it gives what the
// file system holds and not a write still in the queue.
std::string OnDisk(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PrefsBackground, AFrameSaveIsReadBackAtOnceAndOnDiskWhenTheEngineEnds) {
    TempFolder dir;
    {
        Engine engine;
        Prefs& prefs = engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, dir.path(), Prefs::FrameSaves::Background);
        for (int i = 1; i <= 20; ++i) {
            prefs.SetInt("coins", i);
            engine.RunFrame();
            // With background saves the mark clears once the write is queued, before its outcome
            // is known. A failure is picked up by a later frame, which queues the changes again.
            EXPECT_FALSE(prefs.dirty()) << "queued";
            ASSERT_EQ(Prefs(dir.path()).GetInt("coins"), i) << "another reader of the folder sees the frame's save";
        }
        prefs.SetString("NavigationType", "StreetCruise");
        engine.RunFrame();
    }
    // Nothing waits explicitly before this read: the end of the engine's scope must itself have
    // finished the queued write.
    const std::string text = OnDisk(dir / Prefs::kFileName);
    EXPECT_NE(text.find("StreetCruise"), std::string::npos) << "the end of the store waits for its last save";
    EXPECT_NE(text.find("20"), std::string::npos) << text;
}

TEST(PrefsBackground, AFailedFrameSaveIsLoggedOnceAndMadeAgain) {
    TempFolder dir;
    auto folder = dir / "gone";
    std::filesystem::create_directory(folder);
    Engine engine;
    Prefs& prefs = engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, folder, Prefs::FrameSaves::Background);
    std::filesystem::remove(folder);
    LogCapture log;
    prefs.SetInt("a", 1);
    // Waiting after the frame settles its write, so the failure is there for the next frame to
    // find. Without it the number of failed tries, and so the log count, would hang on timing.
    for (int i = 0; i < 4; ++i) {
        engine.RunFrame();
        WaitForAllBackgroundWrites();
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    std::filesystem::create_directory(folder);
    engine.RunFrame();  // takes the last failure and queues the changes again
    engine.RunFrame();
    WaitForAllBackgroundWrites();
    EXPECT_EQ(Prefs(folder).GetInt("a"), 1);
    // An explicit Save finds nothing left to write.
    engine.RunFrame();
    EXPECT_FALSE(prefs.dirty());
    EXPECT_TRUE(prefs.Save());
}

TEST(PrefsBackground, ASaveLandsAfterTheFrameSaveBeforeIt) {
    TempFolder dir;
    Engine engine;
    Prefs& prefs = engine.AddSubsystem<Prefs>(Prefs::kSubsystemOrder, dir.path(), Prefs::FrameSaves::Background);
    prefs.SetInt("Quality", 1);
    engine.RunFrame();
    prefs.SetInt("Quality", 2);
    // Two writes now aim at one file, the queued 1 and this direct 2. If the queued one landed
    // last, the file would fall back to 1.
    ASSERT_TRUE(prefs.Save());
    // Gives a late write the chance to land before the file is checked.
    WaitForAllBackgroundWrites();
    EXPECT_NE(OnDisk(prefs.file()).find("\"int\":2"), std::string::npos) << OnDisk(prefs.file());
}

}  // namespace
}  // namespace engine
