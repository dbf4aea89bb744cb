/*
 * Turns contact speeds into slip angles and a slip into a friction value, without keeping state.
 * Between the two steps the caller divides the slip by the curve's extremumSlip, because Evaluate
 * counts in units of the peak.
 */
#include "engine/physics/wheel_grip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float LongitudinalSlip(float treadSpeed, float roadSpeed) {
    // The second argument is at least 1, so the angle stays within ±pi/2: tread 2 m/s on a
    // standing road gives atan(2), about 1.11.
    return std::atan2(treadSpeed - roadSpeed, std::max(std::fabs(roadSpeed), kSlipReferenceSpeed));
}

float LateralSlip(float sideSpeed, float roadSpeed) {
    return std::atan2(sideSpeed, std::max(std::fabs(roadSpeed), kSlipReferenceSpeed));
}

float WheelFrictionCurve::Evaluate(float normalizedSlip) const {
    float s = std::fabs(normalizedSlip);
    float value;
    if (s <= 1) {
        // Half the peak slip already yields 0.75 of the peak value.
        value = extremumValue * s * (2 - s);   // rises with a slope, flat at the peak
    } else {
        float end = extremumSlip > 0 ? asymptoteSlip / extremumSlip : 1;
        // Testing `end <= 1` also keeps the division below from hitting zero.
        if (s >= end || end <= 1) {
            value = asymptoteValue;
        } else {
            float t = (s - 1) / (end - 1);
            // Smoothstep has zero slope at both ends, so the curve joins the peak and the flat
            // tail without a kink.
            t = t * t * (3 - 2 * t);
            value = extremumValue + (asymptoteValue - extremumValue) * t;
        }
    }
    return std::max(0.0f, value * stiffness);
}

}  // namespace engine
