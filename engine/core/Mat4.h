/*
 * Stores sixteen floats as four consecutive columns and declares the builders, products and
 * inverses that work on them. A default-constructed matrix is the identity.
 */
#pragma once
// Column-major 4x4 matrix for the renderer and for transform composition.
#include "engine/core/Quat.h"
#include "engine/core/Vector.h"

namespace hs {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // At(1, 3) is m[3 * 4 + 1], that is m[13]. Neither index is range-checked.
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 Rotation(Quat q);
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // Left-handed, looking down +Z, depth mapped to [-1, 1].
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);

    // Operand order matters: Transform::Refresh puts the parent's matrix on the left and the local
    // one on the right.
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    Mat4 Inverse() const;
    Mat4 Transposed() const;
};

} // namespace hs
