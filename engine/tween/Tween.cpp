/*
 * Supplies the Transform shortcuts and the two drivers that a plain value tween cannot replace. A
 * driver reads its starting state in Begin, not when constructed, then writes from that state in
 * Apply and settles exactly in Finish. Moves go through To with a getter and setter; rotation and
 * punch hand their driver to the world's TweenSystem, bound to the transform.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Quat.h"
#include "engine/core/Transform.h"

namespace hs {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;

// Turns by a fraction of the one rotation that takes the start to the target, so easings that
// overshoot swing past the target and back instead of flipping round the long way.
class LocalRotationDriver final : public TweenDriver {
public:
    LocalRotationDriver(Transform& t, Quat target) : transform_(t), target_(target.Normalized()) {}

    void Begin() override {
        start_ = transform_.LocalRotation();
        Quat delta = (target_ * start_.Inverse()).Normalized();
        // A quaternion and its negative are the same rotation; the one with w >= 0 turns by at
        // most 180 degrees. A 270 degree turn has w = cos 135, is negated, and becomes 90 degrees
        // about the opposite axis.
        if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};
        float s = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // With almost no turn the axis is undefined and the division below would blow up, so a
        // zero angle about an arbitrary axis stands in.
        if (s < 1e-6f) {
            angle_ = 0;
            axis_ = Vec3::Up();
        } else {
            angle_ = 2 * std::atan2(s, delta.w) * kDegrees;
            axis_ = Vec3{delta.x, delta.y, delta.z} / s;
        }
    }
    // The turn goes on the left because delta was taken as target times the inverse of start. With
    // e = 1.1, a 90 degree turn reaches 99.
    void Apply(float e) override { transform_.SetLocalRotation(Quat::AngleAxis(angle_ * e, axis_) * start_); }
    // Writes the stored rotation itself, leaving no rounding from the angle and axis.
    void Finish(bool atStart) override { transform_.SetLocalRotation(atStart ? start_ : target_); }

private:
    Transform& transform_;
    Quat target_;
    Quat start_;
    Vec3 axis_;
    float angle_ = 0;
};

class PunchScaleDriver final : public TweenDriver {
public:
    PunchScaleDriver(Transform& t, Vec3 punch, int vibrato, float elasticity)
        : transform_(t), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}

    void Begin() override { origin_ = transform_.LocalScale(); }
    void Apply(float e) override {
        transform_.SetLocalScale(origin_ + punch_ * Tween::PunchOffset(e, vibrato_, elasticity_));
    }
    // A punch starts and ends at the original scale, so the flag makes no difference.
    void Finish(bool) override { transform_.SetLocalScale(origin_); }

private:
    Transform& transform_;
    Vec3 punch_;
    Vec3 origin_;
    int vibrato_;
    float elasticity_;
};

} // namespace

TweenHandle Tween::LocalMove(Transform& t, Vec3 to, float duration) {
    return To(t, [&t] { return t.LocalPosition(); }, [&t](Vec3 p) { t.SetLocalPosition(p); }, to, duration);
}

TweenHandle Tween::Move(Transform& t, Vec3 to, float duration) {
    return To(t, [&t] { return t.Position(); }, [&t](Vec3 p) { t.SetPosition(p); }, to, duration);
}

TweenHandle Tween::LocalRotate(Transform& t, Vec3 eulerDegrees, float duration) {
    // The first &t is the object the tween is bound to; the arguments after it go to the driver.
    return t.GetWorld().System<TweenSystem>().Start<LocalRotationDriver>(duration, &t, t, Quat::Euler(eulerDegrees));
}

TweenHandle Tween::PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return t.GetWorld().System<TweenSystem>().Start<PunchScaleDriver>(duration, &t, t, punch, vibrato, elasticity);
}

// With vibrato 2 there are 3 swings: p = 1/6 is the first peak, at 1, and p = 0.5 gives x = 1.5, k
// = 1, height 2/3, so -2/3 at elasticity 1. Elasticity 0 leaves the backward swings flat. NaN and
// progress outside the ends give 0.
float Tween::PunchOffset(float p, int vibrato, float elasticity) {
    if (!(p > 0) || p >= 1) return 0;
    // Swings alternate out and back, 2v-1 of them so that the first and the last go out; each
    // swing's height falls off linearly towards the end.
    int swings = 2 * std::max(vibrato, 1) - 1;
    float x = p * static_cast<float>(swings);
    // For p just below 1 the product can round up to `swings`; the cap keeps k on the last swing.
    int k = std::min(static_cast<int>(x), swings - 1);
    float height = static_cast<float>(swings - k) / static_cast<float>(swings);
    float side = (k & 1) ? -std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    return std::sin(kPi * (x - static_cast<float>(k))) * height * side;
}

int Tween::KillAll(Component& target) {
    // Without a TweenSystem in the world there is nothing to kill, and the count is 0.
    auto* sys = target.GetWorld().FindSystem<TweenSystem>();
    return sys ? sys->KillAll(target) : 0;
}

int Tween::KillAll(SceneObject& target) {
    auto* sys = target.GetWorld().FindSystem<TweenSystem>();
    return sys ? sys->KillAll(target) : 0;
}

} // namespace hs
