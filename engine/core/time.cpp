/*
 * Reads and sets the clocks in the current engine's TimeState. While a fixed step runs, deltaTime
 * and time answer from the fixed clock, so the same code works in both phases. Setters given a bad
 * value log an error and keep the old one, except the frame rate, which is normalised.
 */
#include "engine/core/time.h"

#include <string>

#include "engine/core/internal/engine_state.h"

namespace engine {
namespace {
TimeState& T() { return EngineAccess::State().time; }
}  // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
// Counts from the time stored at the last scene switch: loaded at 12.5 and read at 20, it gives
// 7.5. Unlike time(), it stays on the frame clock inside a fixed step.
float Time::timeSinceLevelLoad() { return static_cast<float>(T().time - T().levelLoadTime); }
float Time::unscaledTimeSinceLevelLoad() { return static_cast<float>(T().unscaledTime - T().levelLoadUnscaledTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
float Time::timeScale() { return T().timeScale; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
int Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }

void Time::SetFixedDeltaTime(float seconds) {
    // Negated so that NaN, which fails every comparison, is refused along with zero and negatives.
    if (!(seconds > 0)) {
        Log::Error("Time::SetFixedDeltaTime needs a positive step; got " + std::to_string(seconds));
        return;
    }
    T().fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    // NaN is refused here as well; 0 and 100 are both accepted.
    if (!(scale >= 0) || scale > 100) {
        Log::Error("Time::SetTimeScale needs a scale from 0 to 100; got " + std::to_string(scale));
        return;
    }
    T().timeScale = scale;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) {
        Log::Error("Time::SetMaximumDeltaTime needs a positive time; got " + std::to_string(seconds));
        return;
    }
    T().maximumDeltaTime = seconds;
}

// Zero and all negatives are stored as -1, so readers have one value to test for "no target".
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps <= 0 ? -1 : fps; }

}  // namespace engine
