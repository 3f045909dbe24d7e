/*
 * Turns the scene into lists of instanced draws once a frame, which Draw then replays for the
 * passes that follow. Run takes the lights first, since the shadow box follows the sun, then the
 * poses, since the meshes are culled and placed through them. GatherMeshes notes what is seen in
 * seen_, sorts indices into it by use and mesh kind, and writes one run of instances_ per batch.
 * All batches share a single instance buffer, uploaded at the end, so Draw relies on Run having
 * filled it.
 */
#include "engine/render/passes/GatherPass.h"

#include "engine/platform/GL.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterPose.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelPass.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderLists.h"

namespace hs {

GatherPass::GatherPass(RenderContext& context) : context_(context), models_(std::make_unique<ModelPass>()) {
    glGenBuffers(1, &instanceVbo_);
}

// Deletes GL objects, so the context must still be current.
GatherPass::~GatherPass() {
    models_.reset();
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &instanceVbo_);
}

void GatherPass::Prepare(World& world) {
    size_t meshes = 0;
    for (const auto& o : world.Objects())
        for (const auto& c : o->Components()) meshes += dynamic_cast<const MeshRenderer*>(c.get()) != nullptr;
    // The frame's lists get room for every mesh of the scene in view at once (up to a bound a
    // huge scene may grow past), so that what comes into view in play finds room.
    constexpr size_t kMostListed = 8192;
    // A scene of 100 meshes reserves 164 places; the spare 64 leave room for meshes added later.
    size_t listed = std::min(meshes + 64, kMostListed);
    seen_.reserve(listed);
    // Twice as many, because a mesh can be written once for the shadow and once for the view.
    instances_.reserve(std::min(2 * listed, 2 * kMostListed));
    transparent_.reserve(listed);
    for (auto& kind : shadowByKind_) kind.reserve(listed);
    for (auto& kind : opaqueByKind_) kind.reserve(listed);
    for (auto* b : {&shadowBatches_, &opaqueBatches_, &outlineBatches_, &transparentBatches_}) b->reserve(64);
    scratch_.reserve(256);
    models_->Prepare(world);
    poses_.reserve(256);
    open_.reserve(256);
}

void GatherPass::Run(Frame& f) {
    CollectLights(f.world, f.lights);
    // The lights are taken even without a camera; everything below needs one.
    if (!f.camera) return;
    // Raised before CollectPoses stamps the posed renderers, so stamps of earlier frames stop
    // matching and need no clearing.
    ++frame_;
    CollectPoses(f.world);
    PlaceShadowBox(f);
    GatherMeshes(f);
    // The shadow frustum is built even when no box was placed this frame, so its users must check
    // hasShadow first.
    const Frustum view(f.viewProj), shadowBox(f.lightSpace);
    models_->Gather(f.world, view, f.hasShadow ? &shadowBox : nullptr);
    f.stats.meshesDrawn += models_->Drawn();
    f.stats.meshesCulled += models_->Culled();
    f.stats.shadowCasters += models_->ShadowCasters();
}

// Adds to `lights` without clearing it, so it must come in empty.
void GatherPass::CollectLights(World& world, SceneLights& lights) {
    for (Light* l : RenderLists::Live<Light>(world)) {
        Color c = l->color * l->intensity;
        if (l->type == LightType::Directional) {
            // Each directional light replaces the one before until a shadow-casting one that is
            // not black is held. Of two plain ones the last stays; a shadowed one keeps its place
            // against a plain one after it.
            if (!lights.shadowLight || lights.sunColor.r + lights.sunColor.g + lights.sunColor.b == 0) {
                lights.sunDir = l->GetTransform().Forward().Normalized();
                lights.sunColor = c;
                if (l->shadows) {
                    lights.shadowLight = l;
                    lights.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
                }
            }
        } else if (lights.pointCount < kMaxPointLights) {
            // Whatever is not directional lands here. Once the array is full the rest are left out
            // in list order, not by distance.
            lights.points[lights.pointCount++] = l;
        }
    }
}

void GatherPass::PlaceShadowBox(Frame& f) {
    f.hasShadow = false;
    const SceneLights& lights = f.lights;
    if (!lights.shadowLight || lights.shadowStrength <= 0) return;
    // One ortho box around what the camera looks at: the level is small, so one cascade does.
    const Transform& ct = f.camera->GetTransform();
    // The box is 56 units wide and centred 12 units ahead of the camera, so it moves and turns
    // with the view.
    Vec3 centre = ct.Position() + ct.Forward() * 12.0f;
    const float radius = 28.0f;
    Vec3 dir = lights.sunDir;
    // The eye stands 60 units back towards the sun. With the depth range of 1 to 140 the box
    // reaches 59 units from its centre towards the light and 80 beyond it, so casters above the
    // view still count.
    Vec3 eye = centre - dir * 60.0f;
    // A light within about 8 degrees of vertical is nearly parallel to Up, which then gives no
    // steady sideways axis; Forward takes its place.
    Mat4 view = Mat4::TRS(eye, Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up()), Vec3::One()).Inverse();
    f.lightSpace = Mat4::Orthographic(-radius, radius, -radius, radius, 1.0f, 140.0f) * view;
    f.hasShadow = true;
}

// Uploads a primitive the first time it is drawn. The reference stays valid as more kinds are
// added, because a map does not move its elements.
const GatherPass::GpuMesh& GatherPass::MeshFor(MeshKind kind) {
    auto it = meshes_.find(kind);
    if (it != meshes_.end()) return it->second;
    const Mesh& m = Mesh::Primitive(kind);
    std::vector<DrawVertex> v;
    v.reserve(m.vertices.size());
    for (const MeshVertex& mv : m.vertices) v.push_back({mv.position, mv.normal, mv.uv, Color::White()});
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DrawVertex)), v.data(), GL_STATIC_DRAW);
    SetupVertexLayout();
    glGenBuffers(1, &g.ebo);
    // The vertex array records this binding, so it must be made while g.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<int>(m.indices.size());
    // These attributes step once per instance instead of once per vertex. Draw points them at the
    // instance buffer, since where they start depends on the batch.
    for (unsigned a = 4; a <= 13; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes_[kind] = g;
}

void GatherPass::CollectPoses(World& world) {
    poses_.clear();
    const AnimSystem* anims = world.FindSystem<AnimSystem>();
    if (!anims) return;
    for (Animator* a : anims->Animators()) {
        if (!a || !a->IsActiveAndEnabled() || !CharacterPose::Applies(*a)) continue;
        const Transform& root = a->GetTransform();
        Mat4 w = root.LocalToWorldMatrix();
        // Wrapping the pose in the root's matrix and its inverse turns a local movement into a
        // world-space one, which ModelOf can apply to any mesh below the root.
        SetPose(&root, w * CharacterPose::Body(*a) * w.Inverse());
        std::vector<const Transform*>& open = open_;
        // The walk down the hierarchy uses a stack in a kept buffer. It starts at the children,
        // since the root already has the body's pose.
        open.assign(root.Children().begin(), root.Children().end());
        while (!open.empty()) {
            const Transform* t = open.back();
            open.pop_back();
            Mat4 limb;
            if (CharacterPose::Limb(*a, t->Owner().Name(), limb)) {
                Mat4 lw = t->LocalToWorldMatrix();
                SetPose(t, lw * limb * lw.Inverse());
            }
            open.insert(open.end(), t->Children().begin(), t->Children().end());
        }
        // The meshes of a posed character are placed through the poses this frame; every
        // other mesh is drawn where its transform's cached matrix puts it.
        scratch_.clear();
        a->Owner().GetComponentsInChildren<MeshRenderer>(scratch_);
        for (MeshRenderer* r : scratch_) r->posedFrame = frame_;
    }
}

// Keeps one entry per transform, the latest winning; ModelOf stops at the first match and relies
// on it.
void GatherPass::SetPose(const Transform* t, const Mat4& pose) {
    for (auto& [posed, p] : poses_)
        if (posed == t) {
            p = pose;
            return;
        }
    poses_.emplace_back(t, pose);
}

// For a mesh under a posed arm of a posed body the result is body * arm * model. Ancestors without
// a pose add nothing, as the mesh's own matrix already includes them.
Mat4 GatherPass::ModelOf(const Transform& t) const {
    Mat4 m = t.LocalToWorldMatrix();
    if (poses_.empty()) return m;
    // Innermost first: a limb swings within the body, then the body takes its pose.
    for (const Transform* p = &t; p; p = p->Parent())
        for (const auto& [posed, pose] : poses_)
            if (posed == p) {
                m = pose * m;
                break;
            }
    return m;
}

void GatherPass::GatherMeshes(Frame& f) {
    static const Material kDefault;
    instances_.clear();
    seen_.clear();
    transparent_.clear();
    for (int k = 0; k < kMeshKinds; ++k) {
        shadowByKind_[k].clear();
        opaqueByKind_[k].clear();
    }
    shadowBatches_.clear();
    opaqueBatches_.clear();
    outlineBatches_.clear();
    transparentBatches_.clear();

    RenderStats& stats = f.stats;
    const Frustum view(f.viewProj), shadowBox(f.lightSpace);
    Vec3 camPos = f.camera->GetTransform().Position();
    for (const MeshRenderer* r : RenderLists::Live<MeshRenderer>(f.world)) {
        bool posed = r->posedFrame == frame_;
        const Transform& t = r->GetTransform();
        Vec3 lo, hi;
        Mat4 posedModel;
        // The renderer's own bounds know nothing of the pose, so a posed mesh is culled by bounds
        // worked out under its posed matrix.
        if (posed) {
            posedModel = ModelOf(t);
            MeshRenderer::BoundsUnder(r->mesh, posedModel, lo, hi);
        } else {
            r->WorldBounds(lo, hi);
        }
        // Tested apart from the view: a mesh out of sight can still throw its shadow into it.
        bool inShadow = f.hasShadow && r->castShadows && shadowBox.Touches(lo, hi);
        bool inView = view.Touches(lo, hi);
        if (!inView) ++stats.meshesCulled;
        if (!inShadow && !inView) continue;
        // Lists hold indices rather than pointers, because seen_ may move its elements as it
        // grows.
        auto index = static_cast<uint32_t>(seen_.size());
        Seen& s = seen_.emplace_back();
        s.r = r;
        s.model = posed ? posedModel : t.WorldMatrix();
        s.posed = posed;
        int kind = static_cast<int>(r->mesh);
        if (inShadow) shadowByKind_[kind].push_back(index);
        // A mesh seen only by the shadow box stops here: its shadow instance uses none of the
        // material values or the depth.
        if (!inView) continue;
        const Material* m = r->GetMaterial() ? r->GetMaterial() : &kDefault;
        const MaterialPropertyBlock* block = r->HasPropertyBlock() ? &r->PropertyBlock() : nullptr;
        s.base = m->BaseColor(block);
        s.emission = m->EmissionColor(block);
        s.lit = m->shader == ShaderKind::Lit;
        // The square orders distances just as well and spares a root.
        s.depth = (t.Position() - camPos).SqrLength();
        // The alpha counts as well as the material's flag, so a mesh faded by its property block
        // is blended too.
        if (m->transparent || s.base.a < 0.999f) transparent_.push_back(index);
        else opaqueByKind_[kind].push_back(index);
    }

    // Closes the run that began at `first`; an empty run makes no batch and so no draw.
    auto batchOf = [&](std::vector<Batch>& out, MeshKind kind, int first, float outline) {
        int count = static_cast<int>(instances_.size()) - first;
        if (count > 0) out.push_back({kind, first, count, outline});
    };
    // Going kind by kind puts equal meshes next to each other in instances_, as a batch can only
    // name one unbroken range.
    for (int k = 0; k < kMeshKinds; ++k) {
        int first = static_cast<int>(instances_.size());
        for (uint32_t i : shadowByKind_[k]) AddInstance(seen_[i], Color::White(), Color{0, 0, 0, 1}, false, false);
        batchOf(shadowBatches_, static_cast<MeshKind>(k), first, 0);
        stats.shadowCasters += static_cast<int>(shadowByKind_[k].size());
    }
    for (int k = 0; k < kMeshKinds; ++k) {
        int first = static_cast<int>(instances_.size());
        for (uint32_t i : opaqueByKind_[k]) AddInstance(seen_[i], seen_[i].base, seen_[i].emission, seen_[i].lit, true);
        batchOf(opaqueBatches_, static_cast<MeshKind>(k), first, 0);
        stats.meshesDrawn += static_cast<int>(opaqueByKind_[k].size());
    }

    // Outlines are few and their shells reach past their meshes' boxes: drawn unculled.
    for (const Outline* o : RenderLists::Live<Outline>(f.world)) {
        if (o->width <= 0) continue;
        scratch_.clear();
        o->Owner().GetComponentsInChildren<MeshRenderer>(scratch_);
        Color shell{o->color.r, o->color.g, o->color.b, 1};
        // Batches runs of equal neighbours: cube, cube, sphere, cube gives three. The inner loop
        // takes at least one renderer each time, since the first one set `kind`.
        for (size_t i = 0; i < scratch_.size();) {
            MeshKind kind = scratch_[i]->mesh;
            int first = static_cast<int>(instances_.size());
            for (; i < scratch_.size() && scratch_[i]->mesh == kind; ++i) {
                const MeshRenderer* r = scratch_[i];
                if (!r->Enabled()) continue;
                bool posed = r->posedFrame == frame_;
                // Built afresh instead of looked up, because an outlined mesh may have been culled
                // and have no entry in seen_.
                Seen s{r, posed ? ModelOf(r->GetTransform()) : r->GetTransform().WorldMatrix(), posed, {}, {}, false, 0};
                AddInstance(s, shell, Color{0, 0, 0, 1}, false, true);
            }
            batchOf(outlineBatches_, kind, first, o->width);
        }
    }

    // Ties keep the order the meshes were seen in (the indices rise with it); a stable sort
    // would do the same but takes a buffer from the heap every frame.
    std::sort(transparent_.begin(), transparent_.end(), [&](uint32_t a, uint32_t b) {
        const Seen &x = seen_[a], &y = seen_[b];
        // The sorting order outranks distance: order 0 at depths 4 and 9 and order 1 at depth 100
        // are drawn as 9, 4, 100.
        if (x.r->sortingOrder != y.r->sortingOrder) return x.r->sortingOrder < y.r->sortingOrder;
        if (x.depth != y.depth) return x.depth > y.depth;
        return a < b;
    });
    // Blending needs the sorted order kept, so only neighbours of the same mesh share a draw.
    for (size_t i = 0; i < transparent_.size();) {
        // Sorted kinds A, A, B, A make three draws; joining the last A to the first two would draw
        // it before B.
        MeshKind kind = seen_[transparent_[i]].r->mesh;
        int first = static_cast<int>(instances_.size());
        for (; i < transparent_.size() && seen_[transparent_[i]].r->mesh == kind; ++i) {
            const Seen& s = seen_[transparent_[i]];
            AddInstance(s, s.base, s.emission, s.lit, true);
        }
        batchOf(transparentBatches_, kind, first, 0);
    }
    stats.meshesDrawn += static_cast<int>(transparent_.size());

    if (instances_.empty()) return;
    // Must follow the last AddInstance, as batches of all four lists point into this one upload.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(DrawInstance)), instances_.data(),
                 GL_STREAM_DRAW);
}

// Appends to instances_, so calls for one batch must not be mixed with those for another.
void GatherPass::AddInstance(const Seen& s, Color color, Color emission, bool lit, bool needNormals) {
    DrawInstance& in = instances_.emplace_back();
    std::copy(std::begin(s.model.m), std::end(s.model.m), in.model);
    if (!needNormals) {
        // Shadow instances are asked for without normals, so the costly matrix is skipped and
        // zeros fill its place.
        std::fill(std::begin(in.normal), std::end(in.normal), 0.0f);
    } else if (s.posed) {
        // A pose moves the mesh without changing its transform's version, so the cached matrix
        // cannot be used or refreshed here.
        NormalMatrixOf(s.model, in.normal);
    } else {
        // Inverting a matrix per mesh per frame would cost more than the rest of the gathering.
        uint32_t version = s.r->GetTransform().WorldVersion();
        // The matrix is kept on the renderer and worked out again only when the transform's
        // version has changed, so a mesh at rest costs a copy.
        if (s.r->normalVersion != version) {
            NormalMatrixOf(s.model, s.r->normalMatrix);
            s.r->normalVersion = version;
        }
        std::copy(std::begin(s.r->normalMatrix), std::end(s.r->normalMatrix), in.normal);
    }
    in.color[0] = color.r;
    in.color[1] = color.g;
    in.color[2] = color.b;
    in.color[3] = color.a;
    in.emission[0] = emission.r;
    in.emission[1] = emission.g;
    in.emission[2] = emission.b;
    // The fourth value carries the lit flag; the alpha of the emission passed in is not used.
    in.emission[3] = lit ? 1.0f : 0.0f;
    in.receiveShadows = s.r->receiveShadows ? 1.0f : 0.0f;
    in.jointBase = -1;
}

void GatherPass::Draw(Batches which, Frame& f) {
    const std::vector<Batch>& batches = which == Batches::Shadow   ? shadowBatches_
                                        : which == Batches::Opaque  ? opaqueBatches_
                                        : which == Batches::Outline ? outlineBatches_
                                                                    : transparentBatches_;
    const bool shadow = which == Batches::Shadow;
    // The uniform is written only when the width differs from the batch before, starting from 0,
    // so the bound program must come in with 0 there. Shadow batches leave it alone.
    float outline = 0;
    for (const Batch& b : batches) {
        const GpuMesh& g = MeshFor(b.kind);
        glBindVertexArray(g.vao);
        // A vertex array does not restore this binding, and attribute pointers take the buffer
        // bound when they are set.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // The draw call below counts instances from 0, so the batch's start has to come from the
        // attributes' offsets, which are set anew for each batch.
        BindInstanceAttributes(static_cast<size_t>(b.first));
        if (!shadow && b.outline != outline) {
            outline = b.outline;
            glUniform1f(context_.U().outline, outline);
        }
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, b.count);
        ++f.stats.drawCalls;
    }
}

} // namespace hs
