#pragma once
// Plays a script's steps against a running engine, one frame at a time.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/script.h"

namespace engine {
class Dialogs;
class ScriptedInput;
}  // namespace engine

namespace app {

// Presses the UI button at an object path; returns an error, empty on success.
using UiPress = std::function<std::string(const std::string& path)>;
// Plays a UI step other than press (hold, release, slide, toggle, pick, type);
// returns an error, empty on success.
using UiAct = std::function<std::string(const UiStep& step)>;

class ScriptRunner {
public:
    enum class Status { Running, Finished, Failed };

    // `input`, `dialogs` and `out` must outlive the runner. `press` may be
    // empty, in which case press steps fail with a clear message.
    ScriptRunner(std::vector<Step> steps, engine::ScriptedInput& input, engine::Dialogs& dialogs, UiPress press,
                 std::ostream& out);

    // Runs the steps that are due before the next frame, up to the first that
    // has to wait. `activeScene` is the scene active now. Call once before
    // each frame; `frameTime` is the real time the coming frame will take.
    Status Advance(const std::string& activeScene, double frameTime);

    // How the UI steps other than press reach the UI; without it they fail.
    void SetUiActions(UiAct act) { act_ = std::move(act); }

    Status status() const { return status_; }
    const std::string& failure() const { return failure_; }
    // The step being played (1-based), or 0 when none is.
    int currentStep() const;

private:
    // True when the step is done; false when it waits for a later frame.
    bool Run(const Step& step, const std::string& activeScene, double frameTime);
    void Fail(const Step& step, const std::string& why);

    std::vector<Step> steps_;
    engine::ScriptedInput& input_;
    engine::Dialogs& dialogs_;
    UiPress press_;
    UiAct act_;
    std::ostream& out_;
    std::size_t next_ = 0;
    bool started_ = false;   // the current step printed itself and began waiting
    double waited_ = 0;      // seconds waited on the current step
    int framesLeft_ = 0;
    Status status_ = Status::Running;
    std::string failure_;
};

}  // namespace app
