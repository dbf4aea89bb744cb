/*
 * Implements the rounding, angle, easing and smoothing helpers. Repeat is the base of the periodic
 * functions: the angle helpers wrap a difference with it and fold it into a half turn either way.
 * SmoothDamp keeps its state in the caller's currentVelocity, so the same variable must be passed
 * on every step.
 */
#include "engine/math/mathf.h"

#include "engine/math/rounding.h"

namespace engine::Mathf {

float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
// Flooring before the conversion matters below zero: -2.5 gives -3, where a plain cast gives -2.
int FloorToInt(float f) { return TruncateToInt(std::floor(static_cast<double>(f))); }
int CeilToInt(float f) { return TruncateToInt(std::ceil(static_cast<double>(f))); }
int RoundToInt(float f) { return TruncateToInt(RoundHalfEven(f)); }

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360);
    if (delta > 180) delta -= 360;
    // The result is not wrapped: from 350 to 10 at t = 0.5 it is 360.
    return a + delta * Clamp01(t);
}

float InverseLerp(float a, float b, float value) {
    // Also works with a above b: InverseLerp(10, 0, 2.5) is 0.75.
    if (a != b) return Clamp01((value - a) / (b - a));
    return 0;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Snapping within reach prevents overshoot. A negative maxDelta fails this test and moves away
    // from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Steps towards the equivalent angle nearest current: 350 towards 10 by 5 aims at 370 and
    // gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360);
    if (delta > 180) delta -= 360;
    return delta;
}

// floor wraps negatives upwards, so Repeat(-30, 360) is 330; Clamp absorbs rounding error at the
// ends.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    // PingPong(5, 3) wraps to 5 within 6, then gives 3 - 2 = 1.
    return length - std::fabs(t - length);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1 - t);
}

bool Approximately(float a, float b) {
    // The tolerance is relative, with a tiny floor so that 0 equals 0 under the strict comparison.
    return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; target is then moved to match, which is why
    // originalTo was saved.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {  // went past the target: stop on it
        output = originalTo;
        // output equals originalTo here, so the velocity becomes 0; the test avoids 0 / 0 when
        // deltaTime is 0.
        currentVelocity = deltaTime > 0 ? (output - originalTo) / deltaTime : 0;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // Moves target to within half a turn of current, so the spring takes the short way.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine::Mathf
