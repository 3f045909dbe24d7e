#pragma once
// Rotation as a unit quaternion. Y up, +Z forward, left-handed: a positive yaw turns +Z
// towards +X. Euler angles are degrees applied Z, then X, then Y, and read back in [0, 360).
#include "engine/core/Vector.h"

namespace hs {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // The rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat Slerp(Quat a, Quat b, float t);
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quat a, Quat b);

    Vec3 EulerAngles() const;
    Quat Normalized() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    bool operator==(const Quat&) const = default;
};

} // namespace hs
