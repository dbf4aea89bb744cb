/*
 * Builds, inverts and applies 4x4 transforms. The builders address elements as r(row, col), while
 * Cofactors and the code reading its output index the flat array, where column c starts at m[4 *
 * c] and translation sits in m[12] to m[14]. The determinant and both inverse paths share
 * Cofactors and the same expansion along column 0. The multiply functions differ in whether they
 * apply translation and whether they divide by w.
 */
#include "engine/math/mat4.h"

#include <cmath>

namespace engine {

// Gives Translate(t) * Rotate(q) * Scale(s) without the two products: scaling the columns of the
// rotation equals multiplying by the scale on the right. A point is therefore scaled first, then
// rotated, then moved.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Translate(Vec3 v) {
    Mat4 r = identity;
    r(0, 3) = v.x;
    r(1, 3) = v.y;
    r(2, 3) = v.z;
    return r;
}

// Expects a unit quaternion, as nothing here normalizes it. A quarter turn about z, q = (0, 0,
// 0.7071, 0.7071), makes zz and wz about 1, so r(0, 0) is 0, r(1, 0) is 1 and the x axis turns
// onto y.
Mat4 Mat4::Rotate(Quat q) {
    float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    Mat4 r = identity;
    r(0, 0) = 1 - (yy + zz); r(0, 1) = xy - wz;       r(0, 2) = xz + wy;
    r(1, 0) = xy + wz;       r(1, 1) = 1 - (xx + zz); r(1, 2) = yz - wx;
    r(2, 0) = xz - wy;       r(2, 1) = yz + wx;       r(2, 2) = 1 - (xx + yy);
    return r;
}

Mat4 Mat4::Scale(Vec3 v) {
    Mat4 r = identity;
    r(0, 0) = v.x;
    r(1, 1) = v.y;
    r(2, 2) = v.z;
    return r;
}

Mat4 Mat4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // The constant converts degrees to radians, and the half angle is used because fov spans the
    // whole vertical view. At 90 degrees the cotangent is 1; aspect narrows only x.
    float cotangent = 1.0f / std::tan(fov * 0.0174532924f * 0.5f);
    float depth = zNear - zFar;
    Mat4 r;
    r(0, 0) = cotangent / aspect;
    r(1, 1) = cotangent;
    // With zNear = 1 and zFar = 3 this row is -2z - 3. A point at z = -1 gives -1 over w = 1, and
    // one at z = -3 gives 3 over w = 3, so the two planes land on -1 and 1.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.0f * zNear * zFar / depth;
    // Makes w equal to -z, the distance in front of the viewer, which the later divide uses for
    // foreshortening. r(3, 3) has to stay 0 for this, hence the start from a zero matrix.
    r(3, 2) = -1;
    return r;
}

// Scales and shifts each axis of the box onto [-1, 1]: left = 0 and right = 10 give x * 0.2 - 1.
// The z scale is negative because the view looks down -z, so z = -zNear maps to -1. Opposite
// bounds must differ, as their differences are divisors.
Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r = identity;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::transpose() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

namespace {
// Cofactor expansion, in double so near-singular transforms keep their precision.
// `lastRow` false leaves row 3 of the inverse (inv[3], inv[7], inv[11], inv[15])
// out: an affine point transform never reads it.
inline void Cofactors(const float* a, double* inv, bool lastRow = true) {
    // Fills inv with the inverse still multiplied by the determinant. The cast on the first factor
    // is enough to carry out each product in double. Entries 0, 4, 8 and 12 are what callers need
    // for the determinant, so they are computed whatever lastRow says.
    inv[0] = (double)a[5] * a[10] * a[15] - (double)a[5] * a[11] * a[14] - (double)a[9] * a[6] * a[15] +
             (double)a[9] * a[7] * a[14] + (double)a[13] * a[6] * a[11] - (double)a[13] * a[7] * a[10];
    inv[4] = -(double)a[4] * a[10] * a[15] + (double)a[4] * a[11] * a[14] + (double)a[8] * a[6] * a[15] -
             (double)a[8] * a[7] * a[14] - (double)a[12] * a[6] * a[11] + (double)a[12] * a[7] * a[10];
    inv[8] = (double)a[4] * a[9] * a[15] - (double)a[4] * a[11] * a[13] - (double)a[8] * a[5] * a[15] +
             (double)a[8] * a[7] * a[13] + (double)a[12] * a[5] * a[11] - (double)a[12] * a[7] * a[9];
    inv[12] = -(double)a[4] * a[9] * a[14] + (double)a[4] * a[10] * a[13] + (double)a[8] * a[5] * a[14] -
              (double)a[8] * a[6] * a[13] - (double)a[12] * a[5] * a[10] + (double)a[12] * a[6] * a[9];
    inv[1] = -(double)a[1] * a[10] * a[15] + (double)a[1] * a[11] * a[14] + (double)a[9] * a[2] * a[15] -
             (double)a[9] * a[3] * a[14] - (double)a[13] * a[2] * a[11] + (double)a[13] * a[3] * a[10];
    inv[5] = (double)a[0] * a[10] * a[15] - (double)a[0] * a[11] * a[14] - (double)a[8] * a[2] * a[15] +
             (double)a[8] * a[3] * a[14] + (double)a[12] * a[2] * a[11] - (double)a[12] * a[3] * a[10];
    inv[9] = -(double)a[0] * a[9] * a[15] + (double)a[0] * a[11] * a[13] + (double)a[8] * a[1] * a[15] -
             (double)a[8] * a[3] * a[13] - (double)a[12] * a[1] * a[11] + (double)a[12] * a[3] * a[9];
    inv[13] = (double)a[0] * a[9] * a[14] - (double)a[0] * a[10] * a[13] - (double)a[8] * a[1] * a[14] +
              (double)a[8] * a[2] * a[13] + (double)a[12] * a[1] * a[10] - (double)a[12] * a[2] * a[9];
    inv[2] = (double)a[1] * a[6] * a[15] - (double)a[1] * a[7] * a[14] - (double)a[5] * a[2] * a[15] +
             (double)a[5] * a[3] * a[14] + (double)a[13] * a[2] * a[7] - (double)a[13] * a[3] * a[6];
    inv[6] = -(double)a[0] * a[6] * a[15] + (double)a[0] * a[7] * a[14] + (double)a[4] * a[2] * a[15] -
             (double)a[4] * a[3] * a[14] - (double)a[12] * a[2] * a[7] + (double)a[12] * a[3] * a[6];
    inv[10] = (double)a[0] * a[5] * a[15] - (double)a[0] * a[7] * a[13] - (double)a[4] * a[1] * a[15] +
              (double)a[4] * a[3] * a[13] + (double)a[12] * a[1] * a[7] - (double)a[12] * a[3] * a[5];
    inv[14] = -(double)a[0] * a[5] * a[14] + (double)a[0] * a[6] * a[13] + (double)a[4] * a[1] * a[14] -
              (double)a[4] * a[2] * a[13] - (double)a[12] * a[1] * a[6] + (double)a[12] * a[2] * a[5];
    // Returning here leaves four entries of the caller's array unwritten, and the caller must not
    // read them.
    if (!lastRow) return;
    inv[3] = -(double)a[1] * a[6] * a[11] + (double)a[1] * a[7] * a[10] + (double)a[5] * a[2] * a[11] -
             (double)a[5] * a[3] * a[10] - (double)a[9] * a[2] * a[7] + (double)a[9] * a[3] * a[6];
    inv[7] = (double)a[0] * a[6] * a[11] - (double)a[0] * a[7] * a[10] - (double)a[4] * a[2] * a[11] +
             (double)a[4] * a[3] * a[10] + (double)a[8] * a[2] * a[7] - (double)a[8] * a[3] * a[6];
    inv[11] = -(double)a[0] * a[5] * a[11] + (double)a[0] * a[7] * a[9] + (double)a[4] * a[1] * a[11] -
              (double)a[4] * a[3] * a[9] - (double)a[8] * a[1] * a[7] + (double)a[8] * a[3] * a[5];
    inv[15] = (double)a[0] * a[5] * a[10] - (double)a[0] * a[6] * a[9] - (double)a[4] * a[1] * a[10] +
              (double)a[4] * a[2] * a[9] + (double)a[8] * a[1] * a[6] - (double)a[8] * a[2] * a[5];
}
}  // namespace

float Mat4::determinant() const {
    double inv[16];
    Cofactors(m, inv);
    // Expands along column 0. For Scale({2, 3, 4}) only m[0] * inv[0] = 2 * 12 contributes, giving
    // 24.
    return float(m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12]);
}

Mat4 Mat4::inverse() const {
    double inv[16];
    Cofactors(m, inv);
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero or a NaN or infinite determinant counts as singular; a tiny one is still
    // divided by.
    if (det == 0 || !std::isfinite(det)) return zero;
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = float(inv[i] / det);
    return r;
}

Vec3 Mat4::InverseMultiplyPoint3x4(Vec3 p) const {
    double inv[16];
    Cofactors(m, inv, false);
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Multiplying by the zero matrix instead of returning a plain zero vector keeps the result
    // equal to inverse().MultiplyPoint3x4(p) even when p holds NaN or infinity.
    if (det == 0 || !std::isfinite(det)) return zero.MultiplyPoint3x4(p);
    Mat4 r;
    for (int i = 0; i < 16; ++i)
        if (i % 4 != 3) r.m[i] = float(inv[i] / det);
    return r.MultiplyPoint3x4(p);
}

// Normalizing the columns removes the scale, after which the rotation is rebuilt from the z column
// as the look direction and the y column as up.
Quat Mat4::rotation() const {
    Vec3 c0 = Vec3{m[0], m[1], m[2]}.normalized();
    Vec3 c1 = Vec3{m[4], m[5], m[6]}.normalized();
    Vec3 c2 = Vec3{m[8], m[9], m[10]}.normalized();
    if (Vec3::Dot(Vec3::Cross(c0, c1), c2) < 0) c0 = -c0;  // mirrored: fold the flip into x
    return Quat::LookRotation(c2, c1);
}

// The lengths of the three basis columns. A length carries no sign, so a scale of -2 reads back as
// 2.
Vec3 Mat4::lossyScale() const {
    return {Vec3{m[0], m[1], m[2]}.magnitude(), Vec3{m[4], m[5], m[6]}.magnitude(),
            Vec3{m[8], m[9], m[10]}.magnitude()};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    const Mat4& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    // For an affine matrix, whose last row is 0, 0, 0, 1, w is 1 and the result matches
    // MultiplyPoint3x4. A w of 0 yields infinities or NaN.
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    w = 1.0f / w;
    return {x * w, y * w, z * w};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    const Mat4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out column 3, so moving an object does not change its directions. The result is not
// normalized: a scale of 2 doubles its length.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    const Mat4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    // Filled separately from both operands, so a = a * b reads only old values.
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r(row, col) = a(row, 0) * b(0, col) + a(row, 1) * b(1, col) + a(row, 2) * b(2, col) + a(row, 3) * b(3, col);
    return r;
}

// Keeps w undivided, unlike MultiplyPoint, so a projected result is still in clip space.
Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

}  // namespace engine
