#include "engine/math/quat.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {
namespace {
constexpr float kDeg2Rad = 0.0174532924f;
constexpr float kRad2Deg = 57.29578f;

float MakePositive(float degrees) {
    // Within 1e-4 rad of a whole turn an angle reads as a tiny negative, not as ~360.
    constexpr float negativeFlip = -0.0001f * kRad2Deg;
    constexpr float positiveFlip = 360.0f + negativeFlip;
    if (degrees < negativeFlip) return degrees + 360;
    if (degrees > positiveFlip) return degrees - 360;
    return degrees;
}

Quat FromBasis(Vec3 x, Vec3 y, Vec3 z) {
    // Columns x, y, z of a rotation matrix to a quaternion (Shepperd's method).
    float m00 = x.x, m10 = x.y, m20 = x.z;
    float m01 = y.x, m11 = y.y, m21 = y.z;
    float m02 = z.x, m12 = z.y, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quat::Normalize(q);
}
}  // namespace

namespace {

// The sine and cosine of a half angle; of no angle (most Euler turns leave two
// axes at rest) they are the zero itself, sign kept, and exactly 1, without the calls.
void HalfSinCos(float half, float& s, float& c) {
    if (half == 0) {
        s = half;
        c = 1;
        return;
    }
    s = std::sin(half);
    c = std::cos(half);
}

}  // namespace

Quat Quat::Euler(float ex, float ey, float ez) {
    float hx = ex * kDeg2Rad * 0.5f, hy = ey * kDeg2Rad * 0.5f, hz = ez * kDeg2Rad * 0.5f;
    float sx, cx, sy, cy, sz, cz;
    HalfSinCos(hx, sx, cx);
    HalfSinCos(hy, sy, cy);
    HalfSinCos(hz, sz, cz);
    Quat qx{sx, 0, 0, cx};
    Quat qy{0, sy, 0, cy};
    Quat qz{0, 0, sz, cz};
    return qy * qx * qz;
}

Quat Quat::AngleAxis(float angle, Vec3 axis) {
    float mag = axis.magnitude();
    if (mag < 1e-6f) return identity;
    Vec3 n = axis / mag;
    float half = angle * kDeg2Rad * 0.5f;
    // No turn (most steer and camber angles): sin(+-0) is +-0 and cos(0) is 1
    // exactly, without the calls.
    if (half == 0) return {n.x * half, n.y * half, n.z * half, 1};
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 upwards) {
    Vec3 z = forward.normalized();
    if (z.sqrMagnitude() == 0) return identity;            // no direction to look along
    Vec3 x = Vec3::Cross(upwards, z);
    if (x.sqrMagnitude() < 1e-12f) {
        // Looking along the up vector: turn the shortest way from forward.
        return FromToRotation(Vec3::forward, z);
    }
    x = x.normalized();
    Vec3 y = Vec3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity;
    float d = std::clamp(Vec3::Dot(a, b), -1.0f, 1.0f);
    if (d > 1.0f - 1e-6f) return identity;
    if (d < -1.0f + 1e-6f) {
        // Opposite directions: any axis at right angles will do; prefer one in the ground plane.
        Vec3 axis = Vec3::Cross(Vec3::right, a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::up, a);
        return AngleAxis(180, axis);
    }
    Vec3 axis = Vec3::Cross(a, b);
    float angle = std::acos(d) * kRad2Deg;
    return AngleAxis(angle, axis);
}

Quat Quat::Inverse(Quat q) {
    float n = Dot(q, q);
    if (n == 0) return identity;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quat::Angle(Quat a, Quat b) {
    float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * kRad2Deg;
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    float cosom = Dot(a, b);
    if (cosom < 0) {                                       // the short way round
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    if (cosom < 0.9999f) {
        float omega = std::acos(std::min(cosom, 1.0f));
        float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {                                               // nearly equal: linear is exact enough
        s0 = 1 - t;
        s1 = t;
    }
    return Normalize({s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w});
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }

Quat Quat::LerpUnclamped(Quat a, Quat b, float t) {
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quat Quat::Lerp(Quat a, Quat b, float t) { return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vec3 Quat::eulerAngles() const {
    Quat q = Normalize(*this);
    // Rotation matrix entries of Ry * Rx * Rz, in double to keep angles near the poles steady.
    double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    double m12 = 2 * (qy * qz - qw * qx);
    double sx = std::clamp(-m12, -1.0, 1.0);
    double ax, ay, az;
    if (std::fabs(sx) < 0.999999) {
        double m02 = 2 * (qx * qz + qw * qy), m22 = 1 - 2 * (qx * qx + qy * qy);
        double m10 = 2 * (qx * qy + qw * qz), m11 = 1 - 2 * (qx * qx + qz * qz);
        ax = std::asin(sx);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis; keep it all in y.
        double m00 = 1 - 2 * (qy * qy + qz * qz), m20 = 2 * (qx * qz - qw * qy);
        ax = sx > 0 ? M_PI / 2 : -M_PI / 2;
        ay = std::atan2(-m20, m00);
        az = 0;
    }
    constexpr double r2d = 180.0 / M_PI;
    return {MakePositive(float(ax * r2d)), MakePositive(float(ay * r2d)), MakePositive(float(az * r2d))};
}

float Quat::eulerY() const {
    // The same steps as eulerAngles() takes for y.
    Quat q = Normalize(*this);
    double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    double m12 = 2 * (qy * qz - qw * qx);
    double sx = std::clamp(-m12, -1.0, 1.0);
    double ay;
    if (std::fabs(sx) < 0.999999) {
        double m02 = 2 * (qx * qz + qw * qy), m22 = 1 - 2 * (qx * qx + qy * qy);
        ay = std::atan2(m02, m22);
    } else {
        double m00 = 1 - 2 * (qy * qy + qz * qz), m20 = 2 * (qx * qz - qw * qy);
        ay = std::atan2(-m20, m00);
    }
    constexpr double r2d = 180.0 / M_PI;
    return MakePositive(float(ay * r2d));
}

void Quat::ToAngleAxis(float& angle, Vec3& axis) const {
    Quat q = Normalize(*this);
    angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f)) * kRad2Deg;
    float s = std::sqrt(std::max(0.0f, 1 - q.w * q.w));
    axis = s > 1e-6f ? Vec3{q.x / s, q.y / s, q.z / s} : Vec3::right;
}

std::ostream& operator<<(std::ostream& out, Quat q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
