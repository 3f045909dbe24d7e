/*
 * Draws each live renderer in a flat colour that encodes its number, then reads the picture back
 * and decodes every pixel into that number. Draw drives the rest: Target supplies the framebuffer,
 * MeshFor the cached buffers of a primitive, and DrawModel the posed vertices of a character. The
 * matrix and id uniforms are set for a renderer before its geometry is drawn, since both kinds of
 * geometry share the one program. Materials are not consulted, so a transparent mesh hides what is
 * behind it.
 */
#include "engine/render/IdPass.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/GL.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderLists.h"
#include "engine/render/Shader.h"
#include "engine/render/shaders/Embedded.h"

namespace hs {

IdPass::IdPass() {
    std::string log;
    unsigned p = LinkProgram({&shaders::kIdVert}, {&shaders::kIdFrag}, log);
    if (!p) {
        Log::Error("id pass: the program does not link: ", log);
        // program_ stays 0, so Ready() is false and Draw returns no ids.
        return;
    }
    program_ = p;
    mvp_ = glGetUniformLocation(p, "uMvp");
    id_ = glGetUniformLocation(p, "uId");
}

IdPass::~IdPass() {
    for (auto& [kind, g] : gpu_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    if (model_.vao) {
        glDeleteVertexArrays(1, &model_.vao);
        glDeleteBuffers(1, &model_.vbo);
        glDeleteBuffers(1, &model_.ebo);
    }
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (program_) glDeleteProgram(program_);
}

// Uploads a primitive on its first use and keeps it until the pass is destroyed. Map entries do
// not move, so the returned reference survives later insertions.
const IdPass::GpuMesh& IdPass::MeshFor(MeshKind kind) {
    auto it = gpu_.find(kind);
    if (it != gpu_.end()) return it->second;
    const Mesh& m = Mesh::Primitive(kind);
    std::vector<float> positions;
    positions.reserve(m.vertices.size() * 3);
    // Only positions are copied, as flat ids need neither normals nor texture coordinates; a
    // vertex is therefore 12 bytes.
    for (const MeshVertex& v : m.vertices) positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    g.count = static_cast<int>(m.indices.size());
    // The vertex array remembers its index buffer, so it is released before other code can bind a
    // different one into it.
    glBindVertexArray(0);
    return gpu_[kind] = g;
}

// Poses the model on the CPU as the skinning shader would: each vertex by its joints' palette
// matrices, mixed by its weights. The pass runs when a look is taken, not every frame, so the
// few thousand vertices of a character cost nothing worth a program of their own.
void IdPass::DrawModel(const ModelRenderer& r) {
    const Model& m = *r.model;
    if (m.indices.empty() || m.joints.empty()) return;
    // Each joint takes 12 floats: three rows of four, with the translation last in each row.
    palette_.resize(m.joints.size() * 12);
    r.Pose(r.Driver(), palette_.data());
    posed_.resize(m.vertices.size() * 3);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const ModelVertex& v = m.vertices[i];
        float out[3] = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            // The index check keeps a vertex that names a joint outside the model from reading
            // past the palette.
            if (v.weights[k] == 0 || v.joints[k] >= m.joints.size()) continue;
            const float* e = palette_.data() + static_cast<size_t>(v.joints[k]) * 12;
            // With the row (1, 0, 0, 5), x = 2 moves to 7; if a second joint gives 9 and both
            // weigh 0.5, the result is 8.
            for (int row = 0; row < 3; ++row)
                out[row] += v.weights[k] * (e[row * 4] * v.position.x + e[row * 4 + 1] * v.position.y + e[row * 4 + 2] * v.position.z + e[row * 4 + 3]);
        }
        std::copy(out, out + 3, posed_.begin() + static_cast<std::ptrdiff_t>(i * 3));
    }
    if (!model_.vao) {
        glGenVertexArrays(1, &model_.vao);
        glBindVertexArray(model_.vao);
        glGenBuffers(1, &model_.vbo);
        glGenBuffers(1, &model_.ebo);
        glBindBuffer(GL_ARRAY_BUFFER, model_.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model_.ebo);
    }
    // The vertex array comes first because the index upload below goes to whichever index buffer
    // it holds. The array buffer is not part of that state and is bound by itself.
    glBindVertexArray(model_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, model_.vbo);
    // One set of buffers serves all models, so both vertices and indices are replaced for each one
    // drawn.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posed_.size() * sizeof(float)), posed_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<int>(m.indices.size()), GL_UNSIGNED_INT, nullptr);
}

// Makes the framebuffer on first use, and gives its storage a new size only when the requested
// size differs from the last.
bool IdPass::Target(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return true;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    // Eight bits a channel hold each byte of an id exactly, and a single sample per pixel means
    // edges never blend two ids.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

const std::vector<uint32_t>& IdPass::Draw(World& world, int width, int height) {
    ids_.clear();
    drawn_.clear();
    Camera* cam = Camera::Main(world);
    if (!program_ || !cam || width <= 0 || height <= 0 || !Target(width, height)) return ids_;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width, height);
    // Clearing to zero is what makes 0 mean that no mesh covers the pixel.
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Blending would mix two ids into a third that belongs to neither.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    Mat4 viewProj = cam->ProjectionMatrix(static_cast<float>(width) / height) * cam->ViewMatrix();
    auto idOf = [&](const Renderer& r) {
        drawn_.push_back(&r);
        // The renderer is added before the size is read, so ids start at 1 and id - 1 is its index
        // in drawn_.
        uint32_t id = static_cast<uint32_t>(drawn_.size());
        Mat4 mvp = viewProj * r.GetTransform().LocalToWorldMatrix();
        glUniformMatrix4fv(mvp_, 1, GL_FALSE, mvp.m);
        // Id 300 is sent as the bytes 44 and 1, and read back as 44 + 1 × 256 = 300. Three
        // channels leave room for ids up to 16777215.
        glUniform4f(id_, static_cast<float>(id & 0xff) / 255.0f, static_cast<float>((id >> 8) & 0xff) / 255.0f,
                    static_cast<float>((id >> 16) & 0xff) / 255.0f, 1.0f);
    };
    for (const MeshRenderer* r : RenderLists::Live<MeshRenderer>(world)) {
        if (!r || !r->IsActiveAndEnabled()) continue;
        idOf(*r);
        const GpuMesh& g = MeshFor(r->mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    for (const ModelRenderer* r : RenderLists::Live<ModelRenderer>(world)) {
        if (!r || !r->IsActiveAndEnabled() || !r->model) continue;
        // A model with no indices or joints still takes an id here, though DrawModel then draws
        // nothing.
        idOf(*r);
        DrawModel(*r);
    }
    glBindVertexArray(0);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The decoding below expects rows without padding; an alignment of 8 would pad rows of odd
    // width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The framebuffer bound before the call is not restored, so a caller drawing elsewhere binds
    // its own again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    ids_.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < ids_.size(); ++i)
        ids_[i] = rgba[i * 4] | (uint32_t{rgba[i * 4 + 1]} << 8) | (uint32_t{rgba[i * 4 + 2]} << 16);
    return ids_;
}

} // namespace hs
