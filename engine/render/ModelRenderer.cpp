/*
 * Supplies the model pass with a box to cull by and a palette to draw with. The pass asks Driver
 * first and hands the answer to Pose, which starts at rest, lays the playing clip over it and
 * mixes in the next one. Both scratch arrays are overwritten despite the const methods, so one
 * renderer must not be posed from two threads at once.
 */
#include "engine/render/ModelRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

HS_COMPONENT(ModelRenderer) {
    type.Base<Renderer>();
    type.Field("model", &ModelRenderer::model);
    type.Field("material", &ModelRenderer::material);
}

namespace {

// A state without a clip name is looked up by its own name; -1 means no state or no such clip.
int ClipOf(const Model& m, const AnimatorState* s) {
    if (!s) return -1;
    return m.FindClip(s->clip.empty() ? s->name : s->clip);
}

} // namespace

// Null for a model without clips even under an animator, which lets the pass share its rest pose.
const Animator* ModelRenderer::Driver() const {
    const Model* m = model.Get();
    if (!m || m->clips.empty()) return nullptr;
    const Animator* a = GetComponentInParent<Animator>();
    return a && a->Controller() ? a : nullptr;
}

void ModelRenderer::Pose(const Animator* animator, float* out) const {
    const Model* m = model.Get();
    if (!m) return;
    // Needed each time: nodes a clip does not animate would otherwise keep last frame's placement.
    m->RestPose(pose_);
    if (animator) {
        AnimatorPose p = animator->Pose(0);
        auto seconds = [&](int clip, float normalized) { return clip < 0 ? 0.0f : normalized * m->clips[static_cast<size_t>(clip)].length; };
        int a = ClipOf(*m, p.state), b = ClipOf(*m, p.next);
        m->Sample(a, seconds(a, p.normalizedTime), 1, pose_);
        if (p.next) m->Sample(b, seconds(b, p.nextNormalizedTime), std::clamp(p.weight, 0.0f, 1.0f), pose_);
    }
    m->Palette(pose_, world_, out);
}

void ModelRenderer::Prepare() const {
    if (const Model* m = model.Get()) {
        m->RestPose(pose_);
        world_.resize(m->nodes.size());
    }
}

void ModelRenderer::WorldBounds(Vec3& min, Vec3& max) const {
    const Model* m = model.Get();
    const Mat4& w = GetTransform().WorldMatrix();
    if (!m) {
        min = max = w.TransformPoint({});
        return;
    }
    Vec3 c = (m->boundsMin + m->boundsMax) * 0.5f, h = (m->boundsMax - m->boundsMin) * 0.5f;
    // A moving model may turn any way about its middle (a character falls flat): it is given
    // room for its longest side along every axis.
    if (!m->clips.empty()) {
        // Half extents of (0.5, 1, 0.3) become 1.3 on every axis.
        float r = std::max({h.x, h.y, h.z}) * 1.3f;
        h = {r, r, r};
    }
    Vec3 wc = w.TransformPoint(c);
    // Absolute values add up each axis's reach, so the box still encloses the model when turned.
    Vec3 e{std::fabs(w.At(0, 0)) * h.x + std::fabs(w.At(0, 1)) * h.y + std::fabs(w.At(0, 2)) * h.z,
           std::fabs(w.At(1, 0)) * h.x + std::fabs(w.At(1, 1)) * h.y + std::fabs(w.At(1, 2)) * h.z,
           std::fabs(w.At(2, 0)) * h.x + std::fabs(w.At(2, 1)) * h.y + std::fabs(w.At(2, 2)) * h.z};
    min = wc - e;
    max = wc + e;
}

void ModelRenderer::OnEnable() { RenderLists::Joined(*this); }
void ModelRenderer::OnDisable() { RenderLists::Left(*this); }

} // namespace hs
