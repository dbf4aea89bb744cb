/*
 * Computes lengths, angles, limited moves, projections and interpolation for the vector types. The
 * clamped blends limit t and then call the unclamped form, except in Vec4, which blends on the
 * spot. Angle gives the size that SignedAngle puts a sign on, while Slerp turns a direction and
 * blends its length. SmoothDamp alone carries state from one call to the next, through the
 * velocity its caller keeps.
 */
#include "engine/math/vec.h"

#include <algorithm>
#include <ostream>

namespace engine {
namespace {
constexpr float kRad2Deg = 57.29578f;

// NaN fails both tests and comes back unchanged.
float Clamp01(float t) { return t < 0 ? 0 : t > 1 ? 1 : t; }
}  // namespace

Vec2 Vec2::normalized() const {
    float mag = magnitude();
    return mag > kEpsilon ? *this / mag : zero;
}

float Vec2::Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }

Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float Vec2::Angle(Vec2 from, Vec2 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0;
    // Rounding can push the quotient a hair past 1 for parallel vectors, where acos would give
    // NaN.
    float dot = std::clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * kRad2Deg;
}

float Vec2::SignedAngle(Vec2 from, Vec2 to) {
    float unsignedAngle = Angle(from, to);
    // The sign is that of the 2D cross product: (1, 0) to (0, 1) gives 1, hence +90. Exactly
    // opposite vectors give 0 and count as positive.
    float sign = (from.x * to.y - from.y * to.x) >= 0 ? 1.0f : -1.0f;
    return unsignedAngle * sign;
}

Vec2 Vec2::MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    Vec2 to = target - current;
    float sqDist = to.sqrMagnitude();
    // A negative step moves away from the target, so it skips the arrival test, where squaring
    // would hide its sign. The zero check keeps the division below from being 0 / 0.
    if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 Vec3::normalized() const {
    float mag = magnitude();
    return mag > kEpsilon ? *this / mag : zero;
}

float Vec3::Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

float Vec3::Angle(Vec3 from, Vec3 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0;
    float dot = std::clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * kRad2Deg;
}

float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float unsignedAngle = Angle(from, to);
    Vec3 c = Cross(from, to);
    // The axis decides only the sign: forward to right gives +90 about up and -90 about down.
    float sign = Dot(axis, c) >= 0 ? 1.0f : -1.0f;
    return unsignedAngle * sign;
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    Vec3 to = target - current;
    float sqDist = to.sqrMagnitude();
    if (sqDist == 0 || (maxDistanceDelta >= 0 && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 Vec3::Project(Vec3 v, Vec3 onNormal) {
    float sqrMag = Dot(onNormal, onNormal);
    if (sqrMag < 1.17549435e-38f) return zero;
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (2, 0, 0) is
    // 2 * (6 / 4) = 3 along x.
    return onNormal * (Dot(v, onNormal) / sqrMag);
}

Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    float sqrMag = Dot(planeNormal, planeNormal);
    // With no normal there is nothing to remove, so v is returned whole, where Project gives zero.
    if (sqrMag < 1.17549435e-38f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqrMag);
}

Vec3 Vec3::Reflect(Vec3 inDirection, Vec3 inNormal) {
    float factor = -2.0f * Dot(inNormal, inDirection);
    return inNormal * factor + inDirection;
}

Vec3 Vec3::SlerpUnclamped(Vec3 a, Vec3 b, float t) {
    float magA = a.magnitude(), magB = b.magnitude();
    if (magA < kEpsilon || magB < kEpsilon) return LerpUnclamped(a, b, t);
    float magnitude = magA + (magB - magA) * t;
    float dot = Dot(a, b) / (magA * magB);
    // Nearly parallel vectors have a cross product too small to give a dependable axis, and a
    // straight blend is almost the same.
    if (dot > 1.0f - kEpsilon) return LerpUnclamped(a, b, t);
    Vec3 from = a / magA;
    Vec3 axis;
    if (dot < -1.0f + kEpsilon) {
        // Opposite: any axis at right angles turns one into the other.
        axis = std::fabs(from.z) > 0.7071f ? Vec3{0, -from.z, from.y} : Vec3{-from.y, from.x, 0};
        // The choice above keeps the larger components, so the length is at least about 0.7 and
        // normalising can't give zero.
        axis = axis.normalized();
        dot = -1;
    } else {
        axis = Cross(a, b).normalized();
    }
    float angle = std::acos(std::clamp(dot, -1.0f, 1.0f)) * t;
    float c = std::cos(angle), s = std::sin(angle);
    // Rodrigues: rotate `from` about the unit axis.
    Vec3 turned = from * c + Cross(axis, from) * s + axis * (Dot(axis, from) * (1 - c));
    return turned * magnitude;
}

Vec3 Vec3::Slerp(Vec3 a, Vec3 b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vec3 Vec3::SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x without a call: at x = 1 it gives 1 / 2.715, about 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrMag = change.sqrMagnitude();
    if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
    // The working target moves in with the limited change; originalTo keeps the real one for the
    // overshoot test.
    target = current - change;
    Vec3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * exp;
    Vec3 output = target + (change + temp) * exp;
    if (Dot(originalTo - current, output - originalTo) > 0) {  // went past the target: stop on it
        output = originalTo;
        currentVelocity = zero;
    }
    return output;
}

Vec4 Vec4::normalized() const {
    float mag = magnitude();
    return mag > kEpsilon ? *this / mag : zero;
}

float Vec4::Distance(Vec4 a, Vec4 b) { return (a - b).magnitude(); }

Vec4 Vec4::Lerp(Vec4 a, Vec4 b, float t) {
    t = Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

std::ostream& operator<<(std::ostream& out, Vec2 v) { return out << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& out, Vec3 v) { return out << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
std::ostream& operator<<(std::ostream& out, Vec4 v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace engine
