#pragma once
// Tyre grip data shared by the world's wheel solver and the wheel components.

namespace engine {

// Tyre slips are angles in radians, bounded by ±pi/2 (see engine/physics/TYRES.md):
// along the tyre atan(slip ratio), the angle between the tread's speed and the
// road's; across it the slip angle. 0 rolling, about 0.1 at a road tyre's
// grip peak, pi/2 for a wheel spinning on the spot or a tyre sliding sideways.
// `roadSpeed` is the contact's speed along the tyre; below kSlipReferenceSpeed
// the ratios are taken against that speed, so that a car at rest reads 0 and a
// wheel spinning at rest reads nearly pi/2 rather than dividing by zero.
inline constexpr float kSlipReferenceSpeed = 1.0f;   // m/s
float LongitudinalSlip(float treadSpeed, float roadSpeed);
float LateralSlip(float sideSpeed, float roadSpeed);

// A friction curve over slip: it rises from 0 to its peak (`extremumValue` at
// `extremumSlip`), then eases to `asymptoteValue` at `asymptoteSlip` and stays
// there. Slips as above (radians). Values multiply the wheel's load.
struct WheelFrictionCurve {
    float extremumSlip = 0.12f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.75f;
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
    float slip = 0;                 // slip after the last solve, radians as above, signed
};

}  // namespace engine
