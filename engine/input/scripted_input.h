#pragma once
// An input source driven by a script or a test: each call queues a change,
// and the next frame's Input::BeginFrame delivers all queued changes in the
// order they were made. Held keys, buttons and axis values then stay as they
// are until changed.

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/input/key.h"
#include "engine/math/vec.h"

namespace engine {

class ScriptedInput final : public InputSource {
public:
    void Hold(Key key);
    void Release(Key key);
    void HoldButton(std::string name);
    void ReleaseButton(std::string name);
    void SetAxis(std::string name, float value);
    void HoldMouse(int button);
    void ReleaseMouse(int button);
    void MoveMouse(Vec2 position);
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position);
    void Tilt(Vec3 acceleration);
    void SetJoysticks(std::vector<std::string> names);

    // Changes queued for the next frame.
    std::size_t pending() const { return queued_.size(); }

    void Pump(Input& input) override;

private:
    std::vector<std::function<void(Input&)>> queued_;
};

}  // namespace engine
