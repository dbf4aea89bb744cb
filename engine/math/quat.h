#pragma once
// Rotations as unit quaternions, with the engine's conventions: left-handed,
// degrees, Euler angles applied z, then x, then y (so Euler(x, y, z) equals
// AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).

#include <cmath>

#include "engine/math/vec.h"

namespace engine {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr float kEpsilon = 0.000001f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quat identity;

    static Quat Euler(float x, float y, float z);          // degrees
    static Quat Euler(Vec3 euler) { return Euler(euler.x, euler.y, euler.z); }
    static Quat AngleAxis(float angle, Vec3 axis);         // degrees; axis need not be unit
    static Quat LookRotation(Vec3 forward, Vec3 upwards = Vec3::up);
    static Quat FromToRotation(Vec3 fromDirection, Vec3 toDirection);
    static Quat Inverse(Quat q);
    static Quat Normalize(Quat q);
    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quat a, Quat b);                    // degrees, in [0, 180]

    // Interpolation takes the short way round (through 0 when turning 350 -> 10).
    static Quat Slerp(Quat a, Quat b, float t);            // t clamped to [0, 1]
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    static Quat Lerp(Quat a, Quat b, float t);             // normalised, t clamped
    static Quat LerpUnclamped(Quat a, Quat b, float t);
    static Quat RotateTowards(Quat from, Quat to, float maxDegreesDelta);

    // Angles in degrees for Euler() to rebuild, each in [0, 360) except that one
    // within 1e-4 rad (0.0057 degrees) of a whole turn reads as a tiny negative.
    Vec3 eulerAngles() const;
    float eulerY() const;   // eulerAngles().y exactly, without working out the other two
    Quat normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    void ToAngleAxis(float& angle, Vec3& axis) const;
};

inline constexpr Quat Quat::identity{0, 0, 0, 1};

// Here, inline: every pose written to a transform is normalised.
inline Quat Quat::Normalize(Quat q) {
    float mag = std::sqrt(Dot(q, q));
    if (mag < 1.17549435e-38f) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

// Composition: (a * b) rotates by b first, then by a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

constexpr Vec3 operator*(Quat q, Vec3 p) {
    float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    return {(1 - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
            (xy + wz) * p.x + (1 - (xx + zz)) * p.y + (yz - wx) * p.z,
            (xz - wy) * p.x + (yz + wx) * p.y + (1 - (xx + yy)) * p.z};
}

// Equal when they describe the same rotation (q and -q included), within 1e-6 on the dot.
constexpr bool operator==(Quat a, Quat b) { return Quat::Dot(a, b) > 1.0f - Quat::kEpsilon; }

std::ostream& operator<<(std::ostream& out, Quat q);       // "(x, y, z, w)"

}  // namespace engine
