#pragma once
// Time: the clocks of the current Engine's run. Scaled time stops at time scale
// 0, and with it the fixed steps; real ("unscaled") time never stops.

namespace engine {

class Time {
public:
    // Seconds of this frame (scaled); inside FixedUpdate, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled time at the start of this frame; inside FixedUpdate, the fixed time.
    static float time();
    static float unscaledTime();
    static float timeSinceLevelLoad();
    static float unscaledTimeSinceLevelLoad();
    static float realtimeSinceStartup() { return unscaledTime(); }

    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // > 0; default 0.02
    static float fixedTime();                      // scaled time of the latest fixed step
    static bool inFixedTimeStep();

    static float timeScale();
    static void SetTimeScale(float scale);         // >= 0; 1 is normal speed

    // Caps one frame's delta, so a slow frame runs at most this much game time
    // (and at most that many fixed steps). Default 1/3 s.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    static int frameCount();                       // frames started since the Engine began

    // Desired frames per second for a windowed run; -1: as fast as the display allows.
    // Headless runs ignore it and use the Engine's fixed frame time.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace engine
