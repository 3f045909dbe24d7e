/*
 * Keeps a GPU copy of each model in use and turns the live renderers into instanced draws. Gather
 * culls them, sorts the survivors by GPU copy, and writes instances and joint matrices into two
 * flat arrays that are uploaded in one go; Draw then replays the batches Gather left, so it must
 * come after it. Seen entries and batches refer to a copy by its index in gpu_. Prepare may erase
 * copies and shift those indices, so it must not run between Gather and Draw. Everything here
 * needs the GL context to be current, the constructor and destructor included.
 */
#include "engine/render/ModelPass.h"

#include "engine/platform/GL.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderLists.h"

namespace hs {

namespace {

// Texels per row of the palette: a multiple of 3, so an entry's three rows never straddle one.
constexpr int kPaletteWidth = 1023;
// Three matrix rows of four floats, each row one RGBA texel; a palette row thus holds 1023 / 3 =
// 341 entries.
constexpr int kFloatsPerEntry = 12;

} // namespace

// The palette's texels are matrix rows, so they must be fetched unblended: linear filtering would
// mix neighbouring rows. No storage is allocated here; UploadPalette does that once it knows a
// size.
ModelPass::ModelPass() {
    glGenBuffers(1, &instanceVbo_);
    glGenTextures(1, &paletteTex_);
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

ModelPass::~ModelPass() {
    for (size_t i = 0; i < gpu_.size(); ++i) Release(i);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteTextures(1, &paletteTex_);
}

// Finds the model's GPU copy, or uploads one and appends it. The address alone is no proof of a
// match, since a new model may be allocated where a dead one was; an expired entry is therefore
// passed over. The index returned holds until Prepare next erases entries.
int ModelPass::GpuFor(const Model& model) {
    for (size_t i = 0; i < gpu_.size(); ++i)
        if (gpu_[i]->model == &model && !gpu_[i]->asset.expired()) return static_cast<int>(i);
    auto g = std::make_unique<GpuModel>();
    g->model = &model;
    // A weak reference, so the GPU copy does not keep the asset alive and Prepare can tell when
    // its last owner is gone.
    g->asset = model.weak_from_this();
    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenBuffers(1, &g->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(model.vertices.size() * sizeof(ModelVertex)), model.vertices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(ModelVertex));
    auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, color)));
    // Joint numbers as floats: the same attribute type on the desktop and WebGL 2 alike.
    glEnableVertexAttribArray(14);
    // Not normalised: joint 7 must reach the shader as 7.0, not as 7/255.
    glVertexAttribPointer(14, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(ModelVertex, joints)));
    glEnableVertexAttribArray(15);
    glVertexAttribPointer(15, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, weights)));
    glGenBuffers(1, &g->ebo);
    // The vertex array records this binding, so it has to be made while g->vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(model.indices.size() * sizeof(uint32_t)), model.indices.data(),
                 GL_STATIC_DRAW);
    // The per-instance attributes advance once per instance. Only their enabling and divisor are
    // fixed here; where they read from changes with each batch, so Draw sets that.
    for (unsigned a = 4; a <= 13; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    for (const ModelPart& p : model.parts) {
        // One entry is pushed for every part, 0 included, so that textures[p] always belongs to
        // parts[p]. An image index out of range or an empty image also gives 0, which Draw
        // replaces with `white`. Parts that share an image get a texture each, so Release can
        // delete them without counting users.
        unsigned tex = 0;
        const ModelImage* im = p.image >= 0 && static_cast<size_t>(p.image) < model.images.size()
                                   ? &model.images[static_cast<size_t>(p.image)] : nullptr;
        if (im && !im->rgba.empty()) {
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, im->width, im->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, im->rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        g->textures.push_back(tex);
    }
    gpu_.push_back(std::move(g));
    return static_cast<int>(gpu_.size()) - 1;
}

// Deletes the GL objects only and leaves the entry in gpu_, which lets the destructor walk the
// list by index; Prepare erases the entry itself.
void ModelPass::Release(size_t i) {
    GpuModel& g = *gpu_[i];
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    for (unsigned t : g.textures)
        if (t) glDeleteTextures(1, &t);
}

void ModelPass::Prepare(World& world) {
    // Models of earlier scenes that nothing holds any more.
    for (size_t i = gpu_.size(); i-- > 0;)
        if (gpu_[i]->asset.expired()) {
            // Walking backwards means an erase only shifts entries that were already checked.
            Release(i);
            gpu_.erase(gpu_.begin() + static_cast<long>(i));
        }
    // Counts every renderer that has a model without asking whether it is enabled, so one switched
    // on later already has its room.
    size_t count = 0, entries = 0;
    for (const auto& o : world.Objects())
        for (const auto& c : o->Components())
            if (auto* r = dynamic_cast<const ModelRenderer*>(c.get()); r && r->model) {
                GpuFor(*r->model);
                r->Prepare();
                ++count;
                entries += r->model->joints.size();
            }
    // The 16 leave space for renderers added later; beyond that the lists simply grow. A model
    // both in view and in shadow takes two instances, hence the doubling: 10 renderers give room
    // for 26 seen and 52 instances.
    size_t listed = count + 16;
    seen_.reserve(listed);
    instances_.reserve(2 * listed);
    shadowBatches_.reserve(gpu_.size() + 8);
    opaqueBatches_.reserve(gpu_.size() + 8);
    // Every model posed on its own, plus one rest pose per model, plus a row of slack.
    for (const auto& g : gpu_) entries += g->model ? g->model->joints.size() : 0;
    palette_.reserve((entries + kPaletteWidth) * kFloatsPerEntry);
}

// Returns the first palette entry of the renderer's pose, writing the pose if needed. A driven
// model always appends its own; undriven ones reuse the entry the first of them wrote this frame.
// With 600 floats in the palette the base is 50, and a model of 20 joints grows it to 840.
int ModelPass::PaletteFor(const Seen& s) {
    const Model& m = *s.r->model;
    const Animator* driver = s.r->Driver();
    GpuModel& g = *gpu_[static_cast<size_t>(s.gpu)];
    if (!driver && g.restFrame == frame_) return g.restBase;
    int base = static_cast<int>(palette_.size() / kFloatsPerEntry);
    palette_.resize(palette_.size() + m.joints.size() * kFloatsPerEntry);
    // The pointer is taken after the resize, which may have moved the array; the base is kept as
    // an index for the same reason.
    s.r->Pose(driver, palette_.data() + static_cast<size_t>(base) * kFloatsPerEntry);
    if (!driver) {
        g.restFrame = frame_;
        g.restBase = base;
    }
    return base;
}

void ModelPass::Gather(World& world, const Frustum& view, const Frustum* shadow) {
    // Has to advance whenever palette_ is cleared, or PaletteFor would hand out a restBase from
    // the previous frame. Frames count from 1, so a fresh copy's restFrame of 0 never matches.
    ++frame_;
    seen_.clear();
    instances_.clear();
    shadowBatches_.clear();
    opaqueBatches_.clear();
    palette_.clear();
    drawn_ = casters_ = culled_ = 0;
    for (const ModelRenderer* r : RenderLists::Live<ModelRenderer>(world)) {
        if (!r->model) continue;
        Vec3 lo, hi;
        r->WorldBounds(lo, hi);
        bool inView = view.Touches(lo, hi);
        bool inShadow = shadow && r->castShadows && shadow->Touches(lo, hi);
        // Counts models outside the camera's view, even those still kept for their shadow.
        if (!inView) ++culled_;
        if (!inView && !inShadow) continue;
        seen_.push_back({r, GpuFor(*r->model), inView, inShadow});
    }
    // The batches are already empty, so Draw does nothing and the old buffer contents are not
    // read.
    if (seen_.empty()) return;
    // Brings renderers of one model together so that each group becomes one batch per pass. Order
    // within a group is arbitrary, but both loops below walk the same one.
    std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.gpu < b.gpu; });

    static const Material kPlain;
    // Appends one instance. A shadow instance gets neutral colours and a zero normal matrix, which
    // spares it the property block lookups and the matrix work.
    auto add = [&](const Seen& s, int jointBase, bool forShadow) {
        DrawInstance& in = instances_.emplace_back();
        const Mat4& model = s.r->GetTransform().WorldMatrix();
        std::copy(std::begin(model.m), std::end(model.m), in.model);
        const Material* m = s.r->material ? s.r->material.Get() : &kPlain;
        const MaterialPropertyBlock* block = s.r->HasPropertyBlock() ? &s.r->PropertyBlock() : nullptr;
        Color c = forShadow ? Color::White() : m->BaseColor(block);
        Color e = forShadow ? Color{0, 0, 0, 1} : m->EmissionColor(block);
        if (forShadow) std::fill(std::begin(in.normal), std::end(in.normal), 0.0f);
        else NormalMatrixOf(model, in.normal);
        in.color[0] = c.r;
        in.color[1] = c.g;
        in.color[2] = c.b;
        in.color[3] = c.a;
        in.emission[0] = e.r;
        in.emission[1] = e.g;
        in.emission[2] = e.b;
        // The fourth emission slot carries the lit flag, not the emission colour's alpha.
        in.emission[3] = m->shader == ShaderKind::Lit ? 1.0f : 0.0f;
        in.receiveShadows = s.r->receiveShadows ? 1.0f : 0.0f;
        // A float holds whole numbers exactly up to 16,777,216, so the view loop can read the base
        // back from here unchanged.
        in.jointBase = static_cast<float>(jointBase);
    };
    // Each model's pose is worked out once, for whichever of the two passes sees it first.
    for (size_t i = 0; i < seen_.size();) {
        size_t end = i;
        while (end < seen_.size() && seen_[end].gpu == seen_[i].gpu) ++end;
        int shadowFirst = static_cast<int>(instances_.size());
        for (size_t k = i; k < end; ++k)
            if (seen_[k].inShadow) add(seen_[k], PaletteFor(seen_[k]), true);
        int shadowCount = static_cast<int>(instances_.size()) - shadowFirst;
        // An empty range makes no batch, so Draw never issues a call for zero instances.
        if (shadowCount) shadowBatches_.push_back({seen_[i].gpu, shadowFirst, shadowCount});
        casters_ += shadowCount;
        int viewFirst = static_cast<int>(instances_.size());
        // A model in both passes takes the pose its shadow instance got, found in the same order.
        size_t shadowIndex = static_cast<size_t>(shadowFirst);
        for (size_t k = i; k < end; ++k) {
            const Seen& s = seen_[k];
            // The index steps on for every shadow caster, in view or not, to stay level with the
            // first loop. If A only casts and B does both, A uses up the first shadow instance and
            // B reads the second.
            int base = s.inShadow ? static_cast<int>(instances_[shadowIndex++].jointBase) : PaletteFor(s);
            if (s.inView) add(s, base, false);
        }
        int viewCount = static_cast<int>(instances_.size()) - viewFirst;
        if (viewCount) opaqueBatches_.push_back({seen_[i].gpu, viewFirst, viewCount});
        drawn_ += viewCount;
        i = end;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(DrawInstance)), instances_.data(),
                 GL_STREAM_DRAW);
    UploadPalette();
}

// Works in texels of four floats. 400 entries are 1200 texels, which need 2 rows: one full row and
// 177 texels of the next.
void ModelPass::UploadPalette() {
    int texels = static_cast<int>(palette_.size() / 4);
    if (texels == 0) return;
    int rows = (texels + kPaletteWidth - 1) / kPaletteWidth;
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    // Storage never shrinks and at least doubles when it grows: needing 5 rows with 4 held
    // allocates 8. The new storage has undefined contents until the uploads below.
    if (rows > paletteRows_) {
        paletteRows_ = std::max(rows, paletteRows_ * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, paletteRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    int full = texels / kPaletteWidth, rest = texels % kPaletteWidth;
    if (full) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPaletteWidth, full, GL_RGBA, GL_FLOAT, palette_.data());
    // The last, partly filled row goes separately, since a full-width upload would read past the
    // end of palette_.
    if (rest)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                        palette_.data() + static_cast<size_t>(full) * kPaletteWidth * 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int ModelPass::Draw(bool shadow, unsigned white) {
    const std::vector<Batch>& batches = shadow ? shadowBatches_ : opaqueBatches_;
    if (batches.empty()) return 0;
    glActiveTexture(GL_TEXTURE0 + kPaletteUnit);
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    // Back to unit 0, because the part textures below are bound to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Batch& b : batches) {
        const GpuModel& g = *gpu_[static_cast<size_t>(b.gpu)];
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // WebGL 2 has no draw call with a base instance, so the attributes are pointed at the
        // batch's first instance instead.
        BindInstanceAttributes(static_cast<size_t>(b.first));
        // Parts are read from the asset itself through a plain pointer, so the model must stay
        // alive until the frame is drawn.
        for (size_t p = 0; p < g.model->parts.size(); ++p) {
            const ModelPart& part = g.model->parts[p];
            if (!shadow) glBindTexture(GL_TEXTURE_2D, g.textures[p] ? g.textures[p] : white);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<size_t>(part.firstIndex) * sizeof(uint32_t)), b.count);
            ++calls;
        }
    }
    // Leaves unit 0 with the plain texture rather than that of the last part drawn.
    if (!shadow) glBindTexture(GL_TEXTURE_2D, white);
    return calls;
}

} // namespace hs
