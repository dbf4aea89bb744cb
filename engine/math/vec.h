/*
 * Defines value types of two, three and four floats with their arithmetic, named constants and
 * geometric helpers. Short operations are inline here, many of them constexpr, while longer ones
 * such as Angle, MoveTowards and SmoothDamp have their bodies in engine/math/vec.cpp. The static
 * helpers take their vectors by value and return the result; SmoothDamp also updates a velocity
 * passed by reference. Constants and the Vec3 to Vec2 conversion are declared inside the structs
 * but defined further down, once the types they need are complete.
 */
#pragma once
// Small float vectors with the engine's conventions: y up, z forward, x right
// (left-handed), angles in degrees. Equality is approximate (squared distance
// below 1e-10), as the game's comparisons expect.

#include <cmath>
#include <cstddef>
#include <iosfwd>

namespace engine {

// Vec2's converting constructor names Vec3 before that struct is defined.
struct Vec3;

struct Vec2 {
    float x = 0, y = 0;

    // Serves two tests: normalized() treats a length up to this as zero, and operator== compares
    // squared distance with its square. Changing it shifts both.
    static constexpr float kEpsilon = 0.00001f;
    // Compared in Angle with the product of the two lengths, not with either one: two vectors of
    // length 1e-8 give 1e-16, which is below it, so the angle is 0.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr explicit Vec2(const Vec3& v);

    static const Vec2 zero, one, up, down, left, right;

    // Not range-checked: index 0 is x and any other index is y.
    constexpr float& operator[](std::size_t i) { return i == 0 ? x : y; }
    constexpr float operator[](std::size_t i) const { return i == 0 ? x : y; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A length of kEpsilon or less gives exactly zero instead of a division by it, so callers can
    // test for "no direction", as Quat::LookRotation does with the Vec3 form.
    Vec2 normalized() const;
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b);
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);            // t clamped to [0, 1]
    // A t outside [0, 1] extrapolates: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static float Angle(Vec2 from, Vec2 to);                // unsigned, degrees
    static float SignedAngle(Vec2 from, Vec2 to);          // counter-clockwise positive
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
    static Vec2 ClampMagnitude(Vec2 v, float maxLength);
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    // With fmin and fmax, a NaN component on one side yields the other side's number.
    static Vec2 Min(Vec2 a, Vec2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vec2 Max(Vec2 a, Vec2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Explicit, like the conversion back, so mixing a Vec2 and a Vec3 in one expression fails to
    // compile instead of silently adding or dropping z.
    constexpr explicit Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}

    static const Vec3 zero, one, up, down, left, right, forward, back;

    // Index 2 and anything above it reach z.
    constexpr float& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr float operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : z; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec3 normalized() const;                               // zero for a (near) zero vector
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the operands negates the result: Cross(right, up) is forward,
    // Cross(up, right) is back. Parallel vectors give zero, which is why callers check before
    // normalising an axis.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Magnitude(Vec3 v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(Vec3 v) { return v.sqrMagnitude(); }
    // Returns a unit copy; the member Normalize() without arguments changes the vector in place.
    static Vec3 Normalize(Vec3 v) { return v.normalized(); }
    static float Distance(Vec3 a, Vec3 b);
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);             // t clamped to [0, 1]
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static float Angle(Vec3 from, Vec3 to);                // unsigned, degrees, in [0, 180]
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
    static Vec3 ClampMagnitude(Vec3 v, float maxLength);
    static Vec3 Project(Vec3 v, Vec3 onNormal);
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
    // Expects a unit inNormal, as nothing here divides by its length: (1, -1, 0) off up has factor
    // 2 and gives (1, 1, 0).
    static Vec3 Reflect(Vec3 inDirection, Vec3 inNormal);
    // Direction turned by angle, length blended linearly; t clamped to [0, 1].
    static Vec3 Slerp(Vec3 a, Vec3 b, float t);
    // Halfway from (1, 0, 0) to (0, 3, 0) is a vector of length 2 at 45 degrees. Beyond [0, 1]
    // both the turn and the length extrapolate.
    static Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
    // Critically damped smoothing towards target, as Mathf::SmoothDamp per vector:
    // the change is limited to maxSpeed * smoothTime and never overshoots.
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime, float maxSpeed,
                           float deltaTime);
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vec3 Min(Vec3 a, Vec3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
    static Vec3 Max(Vec3 a, Vec3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr float kEpsilon = 0.00001f;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
    // w is 0 unless given, so a use that needs 1 there has to pass it.
    constexpr explicit Vec4(Vec3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static const Vec4 zero, one;

    constexpr float& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    constexpr float operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec4 normalized() const;
    void Normalize() { *this = normalized(); }
    // Drops w without dividing by it.
    constexpr Vec3 xyz() const { return {x, y, z}; }

    static constexpr float Dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vec4 a, Vec4 b);
    static Vec4 Lerp(Vec4 a, Vec4 b, float t);             // t clamped to [0, 1]
    static constexpr Vec4 Scale(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
};

// Has to stand after Vec3, whose fields it reads.
constexpr Vec2::Vec2(const Vec3& v) : x(v.x), y(v.y) {}

// A struct is incomplete inside its own body and can't hold a constexpr member of its own type,
// hence const there and constexpr here. Being inline, each constant is one object shared by all
// sources that include the header.
inline constexpr Vec2 Vec2::zero{0, 0};
inline constexpr Vec2 Vec2::one{1, 1};
inline constexpr Vec2 Vec2::up{0, 1};
inline constexpr Vec2 Vec2::down{0, -1};
inline constexpr Vec2 Vec2::left{-1, 0};
inline constexpr Vec2 Vec2::right{1, 0};

inline constexpr Vec3 Vec3::zero{0, 0, 0};
inline constexpr Vec3 Vec3::one{1, 1, 1};
inline constexpr Vec3 Vec3::up{0, 1, 0};
inline constexpr Vec3 Vec3::down{0, -1, 0};
inline constexpr Vec3 Vec3::left{-1, 0, 0};
inline constexpr Vec3 Vec3::right{1, 0, 0};
inline constexpr Vec3 Vec3::forward{0, 0, 1};
inline constexpr Vec3 Vec3::back{0, 0, -1};

inline constexpr Vec4 Vec4::zero{0, 0, 0, 0};
inline constexpr Vec4 Vec4::one{1, 1, 1, 1};

// Arithmetic, component-wise; scalar products and quotients as the engine defines them.
constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float d) { return {a.x * d, a.y * d}; }
constexpr Vec2 operator*(float d, Vec2 a) { return {a.x * d, a.y * d}; }
// Vec2 alone has component-wise * and / between two vectors; for Vec3 and Vec4 the product is
// spelled Scale.
constexpr Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
// No check for zero: under IEEE arithmetic the components become infinite or NaN, so callers such
// as normalized() test the divisor first.
constexpr Vec2 operator/(Vec2 a, float d) { return {a.x / d, a.y / d}; }
constexpr Vec2 operator/(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vec2& operator+=(Vec2& a, Vec2 b) { return a = a + b; }
constexpr Vec2& operator-=(Vec2& a, Vec2 b) { return a = a - b; }
constexpr Vec2& operator*=(Vec2& a, float d) { return a = a * d; }
constexpr Vec2& operator/=(Vec2& a, float d) { return a = a / d; }
// Not transitive: x values of 0, 0.000008 and 0.000016 are equal in neighbouring pairs, yet the
// first and last differ. A vector holding NaN equals nothing, itself included.
constexpr bool operator==(Vec2 a, Vec2 b) { return (a - b).sqrMagnitude() < Vec2::kEpsilon * Vec2::kEpsilon; }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vec3 operator*(float d, Vec3 a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vec3 operator/(Vec3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
constexpr Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
constexpr Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
constexpr Vec3& operator*=(Vec3& a, float d) { return a = a * d; }
constexpr Vec3& operator/=(Vec3& a, float d) { return a = a / d; }
// The axes add up: a difference of 0.000006 on two axes still counts as equal (7.2e-11), but on
// all three it does not (1.08e-10).
constexpr bool operator==(Vec3 a, Vec3 b) { return (a - b).sqrMagnitude() < Vec3::kEpsilon * Vec3::kEpsilon; }

constexpr Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vec4 operator*(Vec4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vec4 operator*(float d, Vec4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vec4 operator/(Vec4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
constexpr Vec4& operator+=(Vec4& a, Vec4 b) { return a = a + b; }
constexpr Vec4& operator-=(Vec4& a, Vec4 b) { return a = a - b; }
constexpr Vec4& operator*=(Vec4& a, float d) { return a = a * d; }
constexpr Vec4& operator/=(Vec4& a, float d) { return a = a / d; }
constexpr bool operator==(Vec4 a, Vec4 b) { return (a - b).sqrMagnitude() < Vec4::kEpsilon * Vec4::kEpsilon; }

// Free spellings for code that reads better without the type name.
constexpr float Dot(Vec2 a, Vec2 b) { return Vec2::Dot(a, b); }
constexpr float Dot(Vec3 a, Vec3 b) { return Vec3::Dot(a, b); }
constexpr float Dot(Vec4 a, Vec4 b) { return Vec4::Dot(a, b); }
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return Vec3::Cross(a, b); }

// "(x, y, z)", for logs and test failures.
std::ostream& operator<<(std::ostream& out, Vec2 v);
// <iosfwd> is enough to declare these; code that prints a vector needs <ostream> itself.
std::ostream& operator<<(std::ostream& out, Vec3 v);
std::ostream& operator<<(std::ostream& out, Vec4 v);

}  // namespace engine
