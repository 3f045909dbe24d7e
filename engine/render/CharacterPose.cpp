#include "engine/render/CharacterPose.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Quat.h"
#include "engine/core/SceneObject.h"
#include "engine/render/AnimationRig.h"

namespace hs {

namespace {

constexpr float kTwoPi = 6.2831853f;

// How a state moves the body; a transition mixes two of these.
struct Shape {
    float lean = 0;     // degrees forward
    float bob = 0;      // units up at each step
    float sway = 0;     // degrees of roll either way over a stride
    float swing = 0;    // degrees limbs swing either way over a stride
    float breathe = 0;  // fraction of height
    float fall = 0;     // degrees backwards, reached early in the state
};

Shape ShapeOf(const AnimatorState* s) {
    if (!s) return {};
    const std::string& clip = s->clip.empty() ? s->name : s->clip;
    if (clip == "Running") return {14, 0.14f, 5, 50, 0, 0};
    if (clip == "Walking") return {4, 0.06f, 3, 25, 0, 0};
    if (clip == "Catched") return {0, 0, 0, 0, 0, 84};
    return {0, 0, 0, 0, 0.025f, 0};
}

Shape Mix(const Shape& a, const Shape& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    return {m(a.lean, b.lean), m(a.bob, b.bob), m(a.sway, b.sway), m(a.swing, b.swing), m(a.breathe, b.breathe),
            m(a.fall, b.fall)};
}

struct Blend {
    Shape shape;
    float phase = 0;  // radians into the stride (or breath)
    float fallen = 0; // 0 standing .. 1 down, of the state that falls
};

Blend BlendOf(const Animator& animator) {
    AnimatorPose p = animator.Pose(0);
    float w = p.next ? std::clamp(p.weight, 0.0f, 1.0f) : 0;
    Blend b;
    b.shape = Mix(ShapeOf(p.state), ShapeOf(p.next), w);
    // The stride follows whichever state shows most, so a blend never stutters at its midpoint.
    b.phase = (w < 0.5f ? p.normalizedTime : p.nextNormalizedTime) * kTwoPi;
    auto fallen = [](const AnimatorState* s, float t) {
        if (!s || ShapeOf(s).fall == 0) return 0.0f;
        float x = std::clamp(t / 0.35f, 0.0f, 1.0f);
        return 1 - (1 - x) * (1 - x) * (1 - x);
    };
    b.fallen = std::max(fallen(p.state, p.normalizedTime), fallen(p.next, p.nextNormalizedTime));
    return b;
}

} // namespace

bool CharacterPose::Applies(const Animator& animator) {
    if (!animator.Enabled() || !animator.Controller()) return false;
    const AnimationRig* rig = animator.GetComponent<AnimationRig>();
    return !rig || rig->Enabled();
}

Mat4 CharacterPose::Body(const Animator& animator) {
    Blend b = BlendOf(animator);
    const Shape& s = b.shape;
    float step = std::fabs(std::sin(b.phase));
    float angle = s.fall * b.fallen;
    // Fallen on its back the body rests on its side of the capsule instead of its feet.
    float lift = s.bob * step + 0.3f * std::sin(angle * kTwoPi / 360.0f);
    Quat tilt = Quat::Euler(s.lean - angle, 0, s.sway * std::sin(b.phase));
    float breath = 1 + s.breathe * std::sin(b.phase);
    return Mat4::TRS({0, lift, 0}, tilt, {1, breath, 1});
}

bool CharacterPose::Limb(const Animator& animator, const std::string& name, Mat4& out) {
    float side;
    if (name == "LegL" || name == "ArmR") side = 1;
    else if (name == "LegR" || name == "ArmL") side = -1;
    else return false;
    Blend b = BlendOf(animator);
    out = Mat4::Rotation(Quat::Euler(side * b.shape.swing * std::sin(b.phase), 0, 0));
    return true;
}

} // namespace hs
