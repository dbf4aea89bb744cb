/*
 * Plays a parsed script in step with the frame loop. Each Advance call starts at the current step
 * and keeps running steps until one has to wait, one fails or the list ends. Run carries out a
 * single step through the scripted input, the UI callbacks or the dialogs, and its result tells
 * Advance whether to move on. The waiting state, waited_ and framesLeft_, belongs to the current
 * step only and is reset when the next one starts.
 */
#include "app/script_runner.h"

#include "engine/input/scripted_input.h"
#include "engine/platform/dialogs.h"
#include "engine/ui/ui_driver.h"

namespace app {

// act_ starts out empty, so SetUiActions has to be called before the first UI step other than
// press is reached.
ScriptRunner::ScriptRunner(std::vector<Step> steps, engine::ScriptedInput& input, engine::Dialogs& dialogs,
                           UiPress press, std::ostream& out)
    : steps_(std::move(steps)), input_(input), dialogs_(dialogs), press_(std::move(press)), out_(out) {}

int ScriptRunner::currentStep() const { return next_ < steps_.size() ? steps_[next_].index : 0; }

// Only records the failure. Run still returns true afterwards, and the changed status is what ends
// the loop in Advance.
void ScriptRunner::Fail(const Step& step, const std::string& why) {
    status_ = Status::Failed;
    failure_ = "step " + std::to_string(step.index) + " (" + Describe(step) + ") failed: " + why;
}

// All steps run in one call see the same `activeScene`, so an expectScene right after a press
// compares against the scene from before that press; it needs a "within" to see a later change.
ScriptRunner::Status ScriptRunner::Advance(const std::string& activeScene, double frameTime) {
    while (status_ == Status::Running && next_ < steps_.size()) {
        const Step& step = steps_[next_];
        // Guards the one-time setup, as a waiting step comes through here again on each frame.
        // Time beyond a wait is not carried over: "wait" 0.5 with 0.2 s frames lets three frames
        // run, and the extra 0.1 s is dropped by this reset.
        if (!started_) {
            out_ << "step " << step.index << ": " << Describe(step) << "\n";
            started_ = true;
            waited_ = 0;
            if (auto* w = std::get_if<WaitFramesStep>(&step.action)) framesLeft_ = w->frames;
        }
        if (!Run(step, activeScene, frameTime)) return status_;
        ++next_;
        started_ = false;
    }
    // The test keeps a failure from being overwritten. A script without steps finishes on its
    // first call.
    if (status_ == Status::Running) status_ = Status::Finished;
    return status_;
}

// Returns true for a failed step as well as a completed one. Each StepAction type needs its own
// branch, because the lambda must return a bool.
bool ScriptRunner::Run(const Step& step, const std::string& activeScene, double frameTime) {
    // Waiting steps count the time of the frames that ran since they began;
    // a deadline compares against the frame about to run.
    return std::visit(
        [&](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, PressStep>) {
                std::string error = press_ ? press_(a.path) : "this build cannot press UI paths yet";
                if (!error.empty()) Fail(step, error);
                return true;
            } else if constexpr (std::is_same_v<T, UiStep>) {
                std::string error = act_ ? act_(a) : "this build cannot drive UI paths yet";
                if (!error.empty()) Fail(step, error);
                return true;
            } else if constexpr (std::is_same_v<T, KeyStep>) {
                // Input steps finish at once, so several in a row all take effect before the same
                // frame.
                a.hold ? input_.Hold(a.key) : input_.Release(a.key);
                return true;
            } else if constexpr (std::is_same_v<T, ButtonStep>) {
                a.hold ? input_.HoldButton(a.name) : input_.ReleaseButton(a.name);
                return true;
            } else if constexpr (std::is_same_v<T, AxisStep>) {
                input_.SetAxis(a.name, a.value);
                return true;
            } else if constexpr (std::is_same_v<T, TiltStep>) {
                input_.Tilt(a.acceleration);
                return true;
            } else if constexpr (std::is_same_v<T, JoysticksStep>) {
                input_.SetJoysticks(a.names);
                return true;
            } else if constexpr (std::is_same_v<T, WaitStep>) {
                // Done once the frames already run cover the time, give or take
                // rounding: 1 s at 1/60 s per frame is 60 frames, not 61.
                if (waited_ + 1e-9 >= a.seconds) return true;
                waited_ += frameTime;
                return false;
            } else if constexpr (std::is_same_v<T, WaitFramesStep>) {
                // For 2 frames the calls see 2, 1 and 0: the first two let a frame run and the
                // third moves on.
                if (framesLeft_ <= 0) return true;
                --framesLeft_;
                return false;
            } else if constexpr (std::is_same_v<T, ExpectSceneStep>) {
                // The match is tested before the deadline, so a scene that arrives at the last
                // check still passes. With "within" 1 and 0.25 s frames there are five checks, at
                // 0, 0.25, 0.5, 0.75 and 1; with 0 there is just one.
                if (activeScene == a.scene) return true;
                if (waited_ + 1e-9 >= a.within) {
                    Fail(step, "the active scene is \"" + activeScene + "\"");
                    return true;
                }
                waited_ += frameTime;
                return false;
            } else if constexpr (std::is_same_v<T, ExpectTextStep>) {
                std::string error;
                const std::optional<engine::TextState> shown = engine::UiDriver::ReadText(a.path, &error);
                if (shown && shown->visible && shown->plainText == a.text) return true;
                if (waited_ + 1e-9 >= a.within) {
                    // `error` is used only when no text state came back; otherwise the message
                    // tells a hidden text from one that reads differently.
                    if (!shown) Fail(step, error);
                    else if (!shown->visible) Fail(step, "the text at \"" + a.path + "\" is not shown");
                    else Fail(step, "the text at \"" + a.path + "\" reads \"" + shown->plainText + "\"");
                    return true;
                }
                waited_ += frameTime;
                return false;
            } else if constexpr (std::is_same_v<T, AnswerDialogStep>) {
                if (!dialogs_.empty()) {
                    const engine::OpenDialog& d = dialogs_.open().front();
                    // Checked before answering, so a dialog with another title is left unanswered.
                    // The mismatch fails at once, without using up "within", which only covers
                    // waiting for a dialog to open.
                    if (a.title && d.def.title != *a.title) {
                        Fail(step, "the open dialog is \"" + d.def.title + "\"");
                        return true;
                    }
                    if (!dialogs_.AnswerOldest(a.button)) Fail(step, "the dialog \"" + d.def.title + "\" has no button \"" + a.button + "\"");
                    return true;
                }
                if (waited_ + 1e-9 >= a.within) {
                    Fail(step, "no dialog is open");
                    return true;
                }
                waited_ += frameTime;
                return false;
            }
        },
        step.action);
}

}  // namespace app
