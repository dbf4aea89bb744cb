#pragma once
// Where input comes from: a window's event queue, or a script in headless
// runs and tests. At the start of each frame Input asks its source to deliver
// what happened since the last frame, in order, through Input's feed calls.

namespace engine {

class Input;

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Pump(Input& input) = 0;
};

}  // namespace engine
