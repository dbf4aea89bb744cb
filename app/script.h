#pragma once
// A play script: a JSON list of steps that a headless run performs in order,
// as a player would.
//
//   {"press": "Canvas/Menu/PlayButton"}        press a UI button by object path
//   {"holdUi": "CarUI/RaceUI/Control/Accel"}, {"releaseUi": "CarUI/RaceUI/Control/Accel"}
//                                              keep a finger on a UI control, lift it
//   {"slide": "Canvas/Settings/Volume", "value": 0.5}
//                                              move a UI slider to the value
//   {"toggle": "Canvas/Settings/Effects", "on": false}
//                                              switch a UI toggle on or off
//   {"pick": "Canvas/Settings/Quality", "option": "High"}
//                                              choose a drop-down option by its text
//   {"type": "Canvas/Plate/Input", "text": "KR 55"}
//                                              replace an input field's text by typing, ending the edit
//   {"hold": "W"}, {"release": "W"}            keyboard keys by name
//   {"holdButton": "Fire1"}, {"releaseButton": "Fire1"}
//   {"axis": "Horizontal", "value": -1}        a named axis keeps the value until changed
//   {"tilt": [0.3, 0, -0.9]}                   the device's acceleration, in g
//   {"joysticks": ["Xbox Controller"]}         the connected game controllers
//   {"wait": 2.5}                              seconds of real (unscaled) time
//   {"waitFrames": 10}
//   {"expectScene": "MainMenuSimple", "within": 5}
//                                              the active scene, now or within the seconds
//   {"expectText": "Canvas/HeaderBar/Cash/txtMoney", "text": "3000", "within": 1}
//                                              a shown UI text reads this, now or within the seconds
//   {"answerDialog": "Ok", "title": "Error", "within": 1}
//                                              press a button of the oldest open dialog;
//                                              "title" checks whose dialog it is
//
// Every step may carry "note": text, printed when the step runs.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/key.h"
#include "engine/math/vec.h"

namespace app {

struct PressStep { std::string path; };
struct UiStep {
    enum class Kind { Hold, Release, Slide, Toggle, Pick, Type };
    Kind kind = Kind::Hold;
    std::string path;
    float value = 0;   // Slide
    bool on = false;   // Toggle
    std::string text;  // Pick: the option; Type: the text
};
struct KeyStep { engine::Key key; bool hold; };
struct ButtonStep { std::string name; bool hold; };
struct AxisStep { std::string name; float value; };
struct TiltStep { engine::Vec3 acceleration; };
struct JoysticksStep { std::vector<std::string> names; };
struct WaitStep { double seconds; };
struct WaitFramesStep { int frames; };
struct ExpectSceneStep { std::string scene; double within; };
struct ExpectTextStep { std::string path; std::string text; double within; };
struct AnswerDialogStep { std::string button; std::optional<std::string> title; double within; };

using StepAction = std::variant<PressStep, UiStep, KeyStep, ButtonStep, AxisStep, TiltStep, JoysticksStep, WaitStep,
                                WaitFramesStep, ExpectSceneStep, ExpectTextStep, AnswerDialogStep>;

struct Step {
    StepAction action;
    std::string note;
    int index = 0;  // 1-based position in the script, for messages
};

struct ParsedScript {
    std::vector<Step> steps;
    std::string error;  // names the file and the step; empty when the script is good
};

ParsedScript ParseScript(const std::string& json, const std::string& source);
ParsedScript LoadScript(const std::filesystem::path& file);

// A short description of a step ("hold W", "wait 2.5 s"), for the run's output.
std::string Describe(const Step& step);

}  // namespace app
