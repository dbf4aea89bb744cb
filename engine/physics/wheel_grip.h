#pragma once
// Tyre grip data shared by the world's wheel solver and the wheel components.

namespace engine {

// A friction curve over slip: it rises from 0 to its peak (`extremumValue` at
// `extremumSlip`), then eases to `asymptoteValue` at `asymptoteSlip` and stays
// there. Slips are raw slip speeds in m/s: tyre surface against road along the
// tyre, the contact's sliding speed across it. Values multiply the wheel's load.
struct WheelFrictionCurve {
    float extremumSlip = 1.0f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 3.0f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;         // multiplies the values (the simple wheel's friction stiffness)

    // `normalizedSlip` is raw slip / extremumSlip, so 1 is the peak; any sign.
    float Evaluate(float normalizedSlip) const;
};

// One direction's grip of a tyre. Wheels hold their two grips by shared
// pointer so that a grip can be reassigned or shared between wheels (the
// dyno gives both driven wheels one grip); the last wheel solved that holds
// it writes `slip`.
struct WheelGrip {
    // Both scale every force of the tyre, holding and sliding. The force
    // coefficient is the compound's grip, which a driving model rewrites each
    // step; the slip coefficient is the tyre's own condition (1 healthy, lower
    // for a burst tyre, 0 on dyno rollers: no grip, the wheel spins free).
    float forceCoefficient = 1.0f;
    float slipCoefficient = 1.0f;
    float slip = 0;                 // slip after the last solve, normalised (1 = the curve's peak), signed
};

}  // namespace engine
