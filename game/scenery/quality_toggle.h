#pragma once
// QualityToggle: decides once, when its object is made, whether the object
// shows at the current quality level. With RandomRate 0 the object is a
// switch: above QualityLevel it is shown exactly when SetStatus is false, at
// or below it exactly when SetStatus is true. With RandomRate n it is detail
// to thin out: at level 0 about two in n are removed, at level 1 one in n,
// higher levels keep all.

#include "engine/core/behaviour.h"

class QualityToggle final : public engine::Behaviour {
public:
    int QualityLevel = 0;
    bool SetStatus = false;
    int RandomRate = 0;

    void Awake() override;

    // Whether an object shows at `level`; draws from the engine's random
    // source only when thinning.
    bool ShownAt(int level) const;
};
