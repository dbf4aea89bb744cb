#pragma once
// 4x4 float matrix, column-major storage (m[column * 4 + row]), acting on column
// vectors: (a * b) applies b first. Transforms follow the engine's conventions.

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

struct Mat4 {
    float m[16] = {};                                      // all zero by default, as the engine's matrix

    static const Mat4 zero, identity;

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    static Mat4 Translate(Vec3 v);
    static Mat4 Rotate(Quat q);
    static Mat4 Scale(Vec3 v);
    // Right-handed clip space with z in [-1, 1], as OpenGL expects; fov in degrees.
    static Mat4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    Mat4 inverse() const;                                  // zero for a singular matrix
    Mat4 transpose() const;
    float determinant() const;
    Quat rotation() const;                                 // of the upper 3x3, scale removed
    Vec3 lossyScale() const;
    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }

    Vec4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
    Vec4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }

    Vec3 MultiplyPoint(Vec3 p) const;                      // full projective transform, divides by w
    Vec3 MultiplyPoint3x4(Vec3 p) const;                   // affine: rotation, scale and translation
    // inverse().MultiplyPoint3x4(p), the same values, without the inverse's unread last row.
    Vec3 InverseMultiplyPoint3x4(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;                     // direction: no translation
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Mat4& a, Vec4 v);
bool operator==(const Mat4& a, const Mat4& b);             // exact, element by element

inline constexpr Mat4 Mat4::zero{};
inline constexpr Mat4 Mat4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

}  // namespace engine
