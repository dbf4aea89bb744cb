#pragma once
// PadUseScript: on a burnout-pad trigger (tagged "PadUseTrigger"). The driving
// model adds its Multiplier to the car's pad-use count when the car touches
// the pad after the tip-in, then hides the pad so that it counts once.

#include "engine/core/behaviour.h"

class PadUseScript final : public engine::Behaviour {
public:
    int Multiplier = 1;
};
