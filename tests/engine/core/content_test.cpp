/*
 * Loads scenes and resources from JSON into Probe components and checks both the values that
 * arrive and the errors that bad files give. The first tests read the shared test content through
 * CoreFixture. The others write their own files into a temporary folder with BadContent, which
 * runs an engine on that folder and deletes it afterwards. The same mistake surfaces in different
 * ways: CheckContentFile throws a ContentError, CheckAllContent collects them in a list, and
 * LoadScene logs one and leaves the current scene alone.
 */
#include "engine/core/content.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

TEST(Content, FieldsOfEveryKindLoad) {
    CoreFixture f;
    SceneManager::LoadScene("Handlers");
    auto* panel = GameObject::Find("Panel")->GetComponent<Probe>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->offset, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(panel->tint.r, 1);
    EXPECT_FLOAT_EQ(panel->tint.g, 0);
    // The alpha is stored as a byte, so 128 becomes 128 / 255, about 0.502, and not exactly one
    // half.
    EXPECT_NEAR(panel->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(panel->mode, ProbeMode::Busy);
    EXPECT_EQ(panel->gears, (std::vector<float>{3.5f, 2, 1.25f}));
    EXPECT_FLOAT_EQ(panel->speed, 1) << "a field the file leaves out keeps its declared default";
}

TEST(Content, PersistentHandlersPassEachArgumentKind) {
    CoreFixture f;
    SceneManager::LoadScene("Handlers");
    auto* button = GameObject::Find("Canvas/Button")->GetComponent<Probe>();
    auto* panel = GameObject::Find("Panel")->GetComponent<Probe>();
    // Invoke is only meaningful once all five handlers are bound; each of the five checks below
    // belongs to one of them, four with an argument and one without.
    ASSERT_EQ(button->onPoke.GetPersistentEventCount(), 5);

    button->onPoke.Invoke();
    EXPECT_EQ(panel->text, "pressed");
    EXPECT_EQ(panel->count, 7);
    EXPECT_FLOAT_EQ(panel->speed, 2.5f);
    EXPECT_TRUE(panel->flag);
    EXPECT_EQ(panel->pokes, 1);

    button->onValue.Invoke(0.75f);  // the dynamic call takes the event's value, the other its own
    EXPECT_FLOAT_EQ(panel->speed, 0.75f);
    // The count was 7 after onPoke, so 1 shows that the second handler ran with its stored
    // argument and ignored 0.75.
    EXPECT_EQ(panel->count, 1);
}

TEST(Content, AHandlerWhoseTargetIsGoneLogsAndDoesNothing) {
    CoreFixture f;
    SceneManager::LoadScene("Handlers");
    auto* button = GameObject::Find("Canvas/Button")->GetComponent<Probe>();
    Object::DestroyImmediate(GameObject::Find("Panel"));
    // Capturing starts after the panel is destroyed, so only errors raised by Invoke are counted.
    LogCapture log;
    button->onPoke.Invoke();
    // One error for each of the five handlers: a missing target does not stop the ones after it.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Probe.SetText"));
}

TEST(Content, TheTestContentPassesTheCheck) {
    CoreFixture f;
    // Each problem becomes a failure of its own, so one run lists them all; an empty result
    // passes.
    for (const ContentError& e : CheckAllContent()) ADD_FAILURE() << e.what();
}

// A content folder of its own, written by the test.
struct BadContent {
    static std::filesystem::path MakeRoot() {
        // The process id keeps test processes running side by side apart. Within one process the
        // path is the same every time, so two BadContent objects must not be alive together. The
        // last folder is named content because the errors are expected to start with that name.
        auto root = std::filesystem::path(::testing::TempDir()) / ("core_content_" + std::to_string(::getpid())) / "content";
        // Both folders are made up front, since Write does not create directories.
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "resources");
        Journal().clear();
        return root;
    }
    // Takes the root as a parameter and stays static, because it is called while the members are
    // still being initialised.
    static EngineSettings SettingsFor(const std::filesystem::path& root) {
        EngineSettings s = CoreFixture::Settings();
        s.contentDirectory = root;
        return s;
    }
    ~BadContent() {
        std::error_code ec;
        // Removes the folder of this process, one level above content. The engine is still alive
        // here, as members are destroyed after this body. The error_code overload reports failure
        // without throwing, which must not happen in a destructor.
        std::filesystem::remove_all(root.parent_path(), ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before anything loads it. Binary mode keeps the text byte for byte.
        std::ofstream(root / relative, std::ios::binary) << text;
    }

    // Must be declared before engine: members are initialised in this order, and the engine's
    // settings need the finished path.
    std::filesystem::path root = MakeRoot();
    Engine engine{SettingsFor(root)};
};

// A scene whose one object carries a Probe with `fields`.
std::string ProbeScene(const std::string& fields) {
    // The text goes in unquoted and unchecked, so a case can pass broken values on purpose. Lid
    // gives references a second object to point at and deliberately has no Probe. Errors inside
    // the fields all start at /objects/0/components/0/fields.
    return R"({ "objects": [ { "name": "Box", "children": [ { "name": "Lid" } ],
                "components": [ { "type": "Probe", "fields": {)" + fields + "} } ] } ] }";
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(Content, RecordsAndListsOfRecordsLoadAndCopy) {
    BadContent f;
    // The first stop leaves out the marker and the second leaves out the name, so defaults are
    // tried inside a list as well as in the single record.
    f.Write("scenes/Records.json", ProbeScene(R"("firstStop": {"name": "start", "marker": "Box/Lid"},
        "stops": [{"name": "a", "seconds": 3}, {"seconds": 5, "marker": "Box/Lid"}])"));
    SceneManager::LoadScene("Records");
    GameObject* box = GameObject::Find("Box");
    ASSERT_NE(box, nullptr);
    auto* probe = box->GetComponent<Probe>();
    EXPECT_EQ(probe->firstStop.name, "start");
    EXPECT_EQ(probe->firstStop.seconds, 0) << "a field the record leaves out keeps its default";
    ASSERT_EQ(probe->stops.size(), 2u);
    EXPECT_EQ(probe->stops[0].name, "a");
    EXPECT_EQ(probe->stops[0].seconds, 3);
    // A reference that the file does not mention stays empty and is no error.
    EXPECT_EQ(probe->stops[0].marker.Get(), nullptr);
    EXPECT_EQ(probe->stops[1].seconds, 5);
    GameObject* lid = GameObject::Find("Box/Lid");
    EXPECT_EQ(probe->stops[1].marker.Get(), lid);

    // Copying has to redirect references held in records and in lists of records, not only those
    // that are direct fields of the component.
    GameObject* copy = Instantiate(box);
    auto* copied = copy->GetComponent<Probe>();
    ASSERT_EQ(copied->stops.size(), 2u);
    EXPECT_EQ(copied->stops[0].name, "a");
    EXPECT_EQ(copied->stops[1].marker.Get(), &copy->transform().Find("Lid")->gameObject())
        << "a reference inside a record points into the copy";
    EXPECT_EQ(copied->firstStop.marker.Get(), &copy->transform().Find("Lid")->gameObject());
}

TEST(Content, BadContentNamesTheFileAndTheJsonPath) {
    // Damaged files that would recurse deep enough to exhaust the stack.
    const std::string deepObjects = R"({ "objects": [ )" + Repeat(R"({ "name": "o", "children": [ )", 150) +
                                    Repeat("] }", 150) + " ] }";
    // The outermost array has a single element, so it can be refused as a position by its length
    // without descending into the other 99999 levels.
    const std::string deepValue = R"({ "objects": [ { "name": "X", "position": )" + Repeat("[", 100000) +
                                  Repeat("]", 100000) + " } ] }";
    // The object at /objects/0 is level 1, so a hundred /children/0 steps lead to level 101, the
    // first one over the limit of 100.
    const std::string deepPath = "/objects/0" + Repeat("/children/0", 100);
    // Each case has exactly one mistake, and its path must point to the innermost value at fault,
    // such as gears/1 for the second list element. Number ranges are tested at two stages: 1e400
    // does not fit a double and fails as invalid JSON with no path, while 1e39 parses but exceeds
    // a float, whose maximum is about 3.4e38, and is reported at its field. Likewise 4294967296 is
    // 2 to the 32nd, one more than 32 bits can hold.
    struct Case {
        // Names the case in failure messages, since all of them share one loop.
        const char* what;
        std::string json;
        const char* path;      // JSON path in the error
        const char* fragment;  // part of the problem text
    } cases[] = {
        {"unknown type", R"({ "objects": [ { "name": "X", "components": [ { "type": "Warp" } ] } ] })",
         "/objects/0/components/0/type", "unknown component type \"Warp\""},
        {"unknown field", ProbeScene(R"("colour": 1)"), "/objects/0/components/0/fields/colour", "no field \"colour\""},
        {"number as text", ProbeScene(R"("speed": "fast")"), "/objects/0/components/0/fields/speed", "expected a number"},
        {"float for int", ProbeScene(R"("count": 1.5)"), "/objects/0/components/0/fields/count", "expected an integer"},
        {"short vector", ProbeScene(R"("offset": [1, 2])"), "/objects/0/components/0/fields/offset", "[x, y, z]"},
        {"bad colour", ProbeScene(R"("tint": "#12345")"), "/objects/0/components/0/fields/tint", "#RRGGBB"},
        {"record not an object", ProbeScene(R"("firstStop": 3)"), "/objects/0/components/0/fields/firstStop",
         "expected an object (ProbeStop)"},
        {"unknown record field", ProbeScene(R"("stops": [{"name": "a"}, {"colour": 1}])"),
         "/objects/0/components/0/fields/stops/1/colour", "unknown field of ProbeStop"},
        {"bad record value", ProbeScene(R"("stops": [{"seconds": "soon"}])"),
         "/objects/0/components/0/fields/stops/0/seconds", "expected"},
        {"unknown enum", ProbeScene(R"("mode": "Asleep")"), "/objects/0/components/0/fields/mode", "not a value of ProbeMode"},
        {"list element", ProbeScene(R"("gears": [1, true])"), "/objects/0/components/0/fields/gears/1", "expected a number"},
        {"vector element", ProbeScene(R"("offset": [1, "x", 3])"), "/objects/0/components/0/fields/offset/1", "expected a number"},
        {"position element", R"({ "objects": [ { "name": "X", "position": [0, 1, null] } ] })", "/objects/0/position/2",
         "expected a number"},
        {"after siblings read well",
         R"({ "objects": [ { "name": "A", "position": [1, 2, 3], "children": [ { "name": "B", "scale": [1, 1, 1] } ] },
                           { "name": "C", "children": [ { "name": "D" }, { "name": "E", "rotation": [0, 90, 0], "components": [
                               { "type": "Probe", "fields": { "speed": 1, "gears": [1, 2], "stops": [{"seconds": 1}] } },
                               { "type": "Probe", "fields": { "offset": [0, 0, 0], "speed": true } } ] } ] } ] })",
         "/objects/1/children/1/components/1/fields/speed", "expected a number"},
        {"missing reference", ProbeScene(R"("target": "Box/Nope")"), "/objects/0/components/0/fields/target",
         "no object at path \"Box/Nope\""},
        {"reference without the component", ProbeScene(R"("partner": "Box/Lid")"),
         "/objects/0/components/0/fields/partner", "has no Probe"},
        {"missing template", ProbeScene(R"("target": {"resource": "Cars/Nope"})"),
         "/objects/0/components/0/fields/target", "no resource \"Cars/Nope\""},
        {"missing resource name", ProbeScene(R"("engineName": "W16")"), "/objects/0/components/0/fields/engineName",
         "no resource \"Engines/Engine_W16\""},
        {"unknown method", ProbeScene(R"("onPoke": [ { "target": "Box", "component": "Probe", "method": "Explode" } ])"),
         "/objects/0/components/0/fields/onPoke/0/method", "no registered method \"Explode\""},
        {"wrong argument", ProbeScene(R"("onPoke": [ { "target": "Box", "component": "Probe", "method": "SetFlag", "argument": "yes" } ])"),
         "/objects/0/components/0/fields/onPoke/0/argument", "expected true or false"},
        {"handler target missing", ProbeScene(R"("onPoke": [ { "target": "Crate", "component": "Probe", "method": "Poke" } ])"),
         "/objects/0/components/0/fields/onPoke/0/target", "no object at path \"Crate\""},
        {"dynamic of the wrong kind", ProbeScene(R"("onValue": [ { "target": "Box", "component": "Probe", "method": "SetText", "dynamic": true } ])"),
         "/objects/0/components/0/fields/onValue/0/method", "takes string"},
        {"unknown object key", R"({ "objects": [ { "name": "X", "colour": "red" } ] })", "/objects/0/colour", "unknown key"},
        {"nameless object", R"({ "objects": [ { "children": [] } ] })", "/objects/0/name", "needs a \"name\""},
        {"layer out of range", R"({ "objects": [ { "name": "X", "layer": 32 } ] })", "/objects/0/layer", "0 to 31"},
        {"no objects", R"({ "object": { "name": "X" } })", "/object", "unknown key"},
        {"not JSON", R"({ "objects": [ )", "", "invalid JSON"},
        {"number beyond a double", ProbeScene(R"("speed": 1e400)"), "", "invalid JSON"},
        {"number beyond a float", ProbeScene(R"("speed": 1e39)"), "/objects/0/components/0/fields/speed", "out of range"},
        {"int field too large", ProbeScene(R"("count": 18446744073709551615)"), "/objects/0/components/0/fields/count", "out of range"},
        {"int argument too large", ProbeScene(R"("onPoke": [ { "target": "Box", "component": "Probe", "method": "SetCount", "argument": 4294967296 } ])"),
         "/objects/0/components/0/fields/onPoke/0/argument", "out of range"},
        {"objects nested too deep", deepObjects, deepPath.c_str(), "nest deeper than 100 levels"},
        {"deeply nested value", deepValue, "/objects/0/position", "got an array of 1 value"},
    };
    for (const Case& c : cases) {
        // A new folder and engine for every case, so nothing from an earlier file can influence
        // the next one.
        BadContent f;
        f.Write("scenes/Bad.json", c.json);
        try {
            CheckContentFile(f.root / "scenes" / "Bad.json");
            // Reached only if the check accepted the file, which is a failure for every entry in
            // the table.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "content/scenes/Bad.json") << c.what;
            // The path is compared whole, while the problem text only has to contain the fragment,
            // so its wording can change around that.
            EXPECT_EQ(e.jsonPath(), c.path) << c.what << ": " << e.what();
            EXPECT_NE(e.problem().find(c.fragment), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(Content, ABadSceneLogsOneErrorAndKeepsTheCurrentScene) {
    BadContent f;
    f.Write("scenes/Good.json", R"({ "objects": [ { "name": "Stays" } ] })");
    f.Write("scenes/Bad.json", ProbeScene(R"("speed": "fast")"));
    SceneManager::LoadScene("Good");
    LogCapture log;
    // LoadScene does not throw on bad content; the failure is visible in the log and in the scene
    // that stays active.
    SceneManager::LoadScene("Bad");
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "content/scenes/Bad.json: /objects/0/components/0/fields/speed"));
    // The old scene must not be unloaded until the new file has been read in full.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");
    EXPECT_NE(GameObject::Find("Stays"), nullptr);
    EXPECT_EQ(GameObject::Find("Box"), nullptr) << "nothing of the bad file remains";
    EXPECT_TRUE(Journal().empty()) << "no callback ran on the half-built scene";
}

TEST(Content, CheckAllContentReportsEachBadFileOnce) {
    BadContent f;
    f.Write("scenes/Good.json", R"({ "objects": [ { "name": "Fine" } ] })");
    f.Write("scenes/Bad.json", ProbeScene(R"("count": "x")"));
    // A resource file holds a single "object", where a scene has a list called "objects".
    f.Write("resources/Broken.json", R"({ "object": { "name": "B", "components": [ { "type": "Nope" } ] } })");
    auto errors = CheckAllContent();
    // Good.json adds nothing to the list, and the first bad file does not stop the second from
    // being checked.
    ASSERT_EQ(errors.size(), 2u);
    // The expected order puts resources ahead of scenes, although the scene was written first.
    EXPECT_EQ(errors[0].file(), "content/resources/Broken.json");
    EXPECT_EQ(errors[1].file(), "content/scenes/Bad.json");
}

}  // namespace
}  // namespace engine::test
