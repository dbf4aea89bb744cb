/*
 * Turns JSON text into typed steps and checks both the accepted forms and the messages for refused
 * ones. Accepted steps are compared mostly through Describe, whose text also appears in the
 * runner's output and failures; fields it leaves out are read from the step's variant. Refused
 * scripts must name the script and the problem and leave the step list empty.
 */
#include "app/script.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// The descriptions are listed in the order of the script, so a new step needs its entry at the
// same place in both, and the expected count raised.
TEST(Script, ReadsEveryKindOfStep) {
    ParsedScript s = ParseScript(R"([
        {"press": "Canvas/Play"},
        {"hold": "W", "note": "full throttle"},
        {"release": "W"},
        {"holdButton": "Fire1"},
        {"releaseButton": "Fire1"},
        {"axis": "Horizontal", "value": -0.5},
        {"tilt": [0.25, 0, -1]},
        {"joysticks": ["Xbox Controller"]},
        {"wait": 1.5},
        {"waitFrames": 3},
        {"expectScene": "SplashScreen"},
        {"expectScene": "MainMenuSimple", "within": 10},
        {"answerDialog": "Ok", "title": "Error", "within": 2}
    ])", "test");
    ASSERT_EQ(s.error, "");
    // Fatal, because the loop and the fixed positions below would read past the end of a shorter
    // or longer list.
    ASSERT_EQ(s.steps.size(), 13u);
    const char* described[] = {
        "press Canvas/Play", "hold W (full throttle)", "release W", "hold button Fire1", "release button Fire1",
        "axis Horizontal = -0.5", "tilt 0.25, 0, -1", "joysticks: 1 connected", "wait 1.5 s", "wait 3 frames",
        "expect scene SplashScreen", "expect scene MainMenuSimple", "answer dialog with Ok",
    };
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        EXPECT_EQ(Describe(s.steps[i]), described[i]) << i;
        // The stored index counts from 1, to agree with the "step 1" of error messages.
        EXPECT_EQ(s.steps[i].index, static_cast<int>(i) + 1);
    }
    // Describe prints neither the time limit nor the dialog title, so these are checked on the
    // action itself. std::get throws if the step was parsed as another type.
    auto& expect = std::get<ExpectSceneStep>(s.steps[11].action);
    EXPECT_EQ(expect.within, 10);
    EXPECT_EQ(std::get<ExpectSceneStep>(s.steps[10].action).within, 0) << "no within: must hold now";
    auto& answer = std::get<AnswerDialogStep>(s.steps[12].action);
    EXPECT_EQ(answer.title, "Error");
    // The key name is already resolved while parsing, which is how a misspelled key can be refused
    // before the run starts.
    EXPECT_EQ(std::get<KeyStep>(s.steps[1].action).key, engine::Key::W);
}

// These six forms share one UiStep type told apart by its kind. An empty text is allowed for
// "type", where it can stand for clearing a field, though a path such as that of "press" may not
// be empty.
TEST(Script, ReadsUiSteps) {
    ParsedScript s = ParseScript(R"([
        {"slide": "Canvas/Settings/Volume", "value": 0.25},
        {"holdUi": "CarUI/RaceUI/Control/Accel"},
        {"releaseUi": "CarUI/RaceUI/Control/Accel"},
        {"toggle": "Canvas/Settings/Effects", "on": false},
        {"pick": "Canvas/Settings/Quality", "option": "High"},
        {"type": "Canvas/Plate/Input", "text": ""}
    ])", "test");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.steps.size(), 6u);
    const char* described[] = {
        "slide Canvas/Settings/Volume to 0.25", "hold CarUI/RaceUI/Control/Accel", "release CarUI/RaceUI/Control/Accel",
        "toggle Canvas/Settings/Effects off",
        "pick \"High\" in Canvas/Settings/Quality", "type \"\" into Canvas/Plate/Input",
    };
    for (std::size_t i = 0; i < s.steps.size(); ++i) EXPECT_EQ(Describe(s.steps[i]), described[i]) << i;
    // 0.25 has an exact float form, so no tolerance is needed.
    EXPECT_EQ(std::get<UiStep>(s.steps[0].action).value, 0.25f);
    // The option of a pick lands in the general text field.
    EXPECT_EQ(std::get<UiStep>(s.steps[4].action).text, "High");
    EXPECT_EQ(std::get<UiStep>(s.steps[1].action).kind, UiStep::Kind::Hold);
}

// A list without steps is fine, whereas an empty text is refused as invalid JSON.
TEST(Script, EmptyListIsAValidScript) {
    ParsedScript s = ParseScript("[]", "test");
    EXPECT_EQ(s.error, "");
    EXPECT_TRUE(s.steps.empty());
}

TEST(Script, MalformedScriptsNameTheStepAndTheProblem) {
    // Names are matched with their case, so "w" and "fire1" are unknown. Two kinds of large number
    // differ: 1e400 does not fit a double and fails as JSON, while 1e300 does but exceeds the
    // float range of about 3.4e38, so it gets a range message. A field that belongs to another
    // action is refused rather than ignored, as with "within" on a wait.
    struct Case { const char* json; const char* error; } cases[] = {
        {"", "not valid JSON"},
        {"[{\"wait\": 1}", "not valid JSON"},
        {"{\"wait\": 1}", "must be a list of steps"},
        {"[1]", "step 1: must be an object"},
        {"[{\"wait\": 1}, {}]", "step 2: has no action"},
        {"[{\"jump\": 1}]", "step 1: unknown step \"jump\""},
        {"[{\"wait\": 1, \"press\": \"A\"}]", "has two actions"},
        {"[{\"wait\": -1}]", "\"wait\" must be from 0"},
        {"[{\"wait\": \"1\"}]", "\"wait\" needs a number"},
        {"[{\"waitFrames\": 1.5}]", "\"waitFrames\" needs a whole number"},
        {"[{\"waitFrames\": -1}]", "\"waitFrames\" needs a whole number"},
        {"[{\"hold\": \"w\"}]", "unknown key \"w\""},
        {"[{\"hold\": \"Fire1\"}]", "unknown key \"Fire1\""},
        {"[{\"hold\": 3}]", "\"hold\" needs a non-empty text"},
        {"[{\"press\": \"\"}]", "\"press\" needs a non-empty text"},
        {"[{\"axis\": \"Horizontal\"}]", "\"axis\" needs a \"value\""},
        {"[{\"axis\": \"Horizonal\", \"value\": 1}]", "unknown axis \"Horizonal\" (axes are \"Horizontal\", \"Left Trigger\", \"Right Trigger\")"},
        {"[{\"holdButton\": \"Fire4\"}]", "unknown button \"Fire4\" (buttons are \"Fire1\", \"Fire2\", \"Fire3\")"},
        {"[{\"releaseButton\": \"fire1\"}]", "unknown button \"fire1\""},
        {"[{\"axis\": \"Horizontal\", \"value\": 1e300}]", "\"value\" must be from"},
        {"[{\"tilt\": [1, 2]}]", "three numbers"},
        {"[{\"tilt\": [1e300, 0, -1]}]", "in float range"},
        {"[{\"wait\": 1e400}]", "not valid JSON"},
        {"[{\"joysticks\": [1]}]", "list of names"},
        {"[{\"expectScene\": \"A\", \"within\": -2}]", "\"within\" must be from 0"},
        {"[{\"wait\": 1, \"within\": 2}]", "\"wait\" takes no field \"within\""},
        {"[{\"answerDialog\": \"Ok\", \"title\": 5}]", "\"title\" needs a text"},
        {"[{\"wait\": 1, \"note\": 5}]", "\"note\" needs a non-empty text"},
        {"[{\"slide\": \"Canvas/S\"}]", "\"slide\" needs a \"value\""},
        {"[{\"slide\": \"Canvas/S\", \"value\": \"max\"}]", "\"value\" needs a number"},
        {"[{\"toggle\": \"Canvas/T\", \"on\": 1}]", "\"toggle\" needs \"on\": true or false"},
        {"[{\"pick\": \"Canvas/D\"}]", "\"option\""},
        {"[{\"type\": \"Canvas/I\", \"text\": 7}]", "\"type\" needs a \"text\""},
        {"[{\"type\": \"Canvas/I\", \"text\": \"a\", \"value\": 1}]", "\"type\" takes no field \"value\""},
    };
    for (const Case& c : cases) {
        ParsedScript s = ParseScript(c.json, "play.json");
        EXPECT_NE(s.error.find(c.error), std::string::npos) << c.json << " -> " << s.error;
        // The name passed to ParseScript must show up in the message, whatever the problem is.
        EXPECT_NE(s.error.find("script play.json"), std::string::npos) << c.json;
        // One bad step discards the whole script: in the row with a wait followed by {}, the valid
        // first step must not remain.
        EXPECT_TRUE(s.steps.empty()) << c.json;
    }
}

TEST(Script, MissingFileOrAFolderGivesAnError) {
    ParsedScript s = LoadScript("/no/such/script.json");
    EXPECT_NE(s.error.find("no such file"), std::string::npos) << s.error;
    // A folder exists but cannot be read as a script, and that has to arrive as an error text, not
    // as an exception. The temporary folder serves since it is present on an ordinary system.
    // Assigning to the same variable makes the checks below apply to this second load.
    ASSERT_NO_THROW(s = LoadScript(std::filesystem::temp_directory_path()));
    EXPECT_NE(s.error.find("not a file"), std::string::npos) << s.error;
    EXPECT_TRUE(s.steps.empty());
}

}  // namespace
}  // namespace app
