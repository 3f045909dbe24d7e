/*
 * Builds the scene program and a one-pixel white texture, caches a GL texture per picture path,
 * and turns lists of vertices into draws. A user binds the program through UseUnlit or
 * UseWorldOverlay, then alternates Queue with appending to Vertices() and ends with Flush; a list
 * from Scratch goes to DrawDynamic directly. BeginFrame must come before these draws, because
 * DrawDynamic counts into the stats it sets.
 */
#include "engine/render/RenderContext.h"

#include "engine/platform/GL.h"
#include <stb/stb_image.h>

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/ModelPass.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/shaders/Embedded.h"
#include "engine/ui/Image.h"

namespace hs {

// The attribute pointers record the buffer bound to GL_ARRAY_BUFFER at this moment, so bind the
// vertex buffer as well as the vertex array first.
void SetupVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, color)));
}

void Quad(std::vector<DrawVertex>& out, Vec3 o, Vec3 right, Vec3 up, Color c, Vec2 uv0, Vec2 uv1) {
    Vec3 n = Vec3::Cross(up, right).Normalized();
    DrawVertex a{o, n, uv0, c}, b{o + right, n, {uv1.x, uv0.y}, c}, d{o + up, n, {uv0.x, uv1.y}, c},
        e{o + right + up, n, uv1, c};
    // Six vertices, since the draw uses no indices: both triangles share the diagonal from a to e.
    out.insert(out.end(), {a, b, e, a, e, d});
}

RenderContext::RenderContext() {
    std::string log;
    unsigned p = LinkProgram({&shaders::kSkinGlsl, &shaders::kSceneVert}, {&shaders::kSceneFrag}, log);
    // On failure program_ stays 0, so Ready() is false and none of the GL objects below are made.
    if (!p) {
        Log::Error("renderer: the scene's shaders did not build:\n", log);
        return;
    }
    program_ = p;
    auto U = [&](const char* n) { return glGetUniformLocation(p, n); };
    // Filled by position: the names must keep the order of the fields in Uniforms, or a location
    // lands in the wrong field.
    u_ = {U("uViewProj"), U("uLightSpace"), U("uOutline"), U("uViewport"), U("uTex"), U("uAlphaTex"),
          U("uSunDir"), U("uSunColor"), U("uAmbient"), U("uShadow"), U("uHasShadow"), U("uShadowStrength"),
          U("uPointCount"), U("uPointPos"), U("uPointColor")};
    // glUniform writes to the program in use, so it is bound just for this; the sampler's unit
    // then stays with the program.
    glUseProgram(p);
    glUniform1i(U("uPalette"), ModelPass::kPaletteUnit);
    glUseProgram(0);

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    SetupVertexLayout();
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with only level 0 uploaded the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

RenderContext::~RenderContext() {
    // Pictures that could not be read are cached as the white texture, which is deleted once,
    // after the loop.
    for (auto& [path, t] : textures_)
        if (t != whiteTex_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &whiteTex_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    if (program_) glDeleteProgram(program_);
}

void RenderContext::Prepare(World& world) {
    for (const auto& o : world.Objects()) {
        for (const auto& c : o->Components()) {
            const Sprite* sp = nullptr;
            if (auto* img = dynamic_cast<const Image*>(c.get())) sp = img->sprite.Get();
            else if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) sp = sr->sprite.Get();
            if (sp) TextureFor(sp->FullPath());
        }
    }
    // Pictures the scene's data names that no image shows yet (a later stage's cards, say).
    if (auto* resources = world.FindSystem<Resources>())
        resources->Loader().ForEachAsset([&](const Asset& a) {
            if (auto* sp = dynamic_cast<const Sprite*>(&a)) TextureFor(sp->FullPath());
        });
    // Room for a full screen of UI and particles, so that what comes into view in play finds room.
    constexpr size_t kVertices = 8192;
    vertices_.reserve(kVertices);
    scratchVertices_.reserve(kVertices);
}

void RenderContext::BeginFrame(RenderStats& stats) {
    stats_ = &stats;
    alphaTex_ = -1;
}

unsigned RenderContext::TextureFor(const std::string& path) {
    if (path.empty()) return whiteTex_;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    int w = 0, h = 0, n = 0;
    // Kept when loading fails and cached below under the path, so a bad file is tried and warned
    // about once.
    unsigned tex = whiteTex_;
    // Images are stored top row first; texture coordinates start at the bottom.
    stbi_set_flip_vertically_on_load(1);
    if (uint8_t* px = stbi_load(path.c_str(), &w, &h, &n, 4)) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(px);
    } else {
        Log::Warning(path, ": cannot read the image (", stbi_failure_reason(), "); drawn plain");
    }
    return textures_[path] = tex;
}

void RenderContext::UseUnlit(const Mat4& viewProj) {
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj.m);
    // The vertex arrays of these draws leave the instanced attributes off, so every vertex
    // reads these values: placed as given, white, unlit.
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Locations 4 to 7 take the rows of a 4x4 identity; 8 to 10 take the first three floats of its
    // first three rows, a 3x3 identity, so location 9 gets (0, 1, 0).
    for (unsigned c = 0; c < 4; ++c) glVertexAttrib4fv(4 + c, identity[c]);
    for (unsigned c = 0; c < 3; ++c) glVertexAttrib3fv(8 + c, identity[c]);
    glVertexAttrib4f(11, 1, 1, 1, 1);
    glVertexAttrib4f(12, 0, 0, 0, 0);
    glVertexAttrib2f(13, 1, -1);  // receives shadows, no joints
}

void RenderContext::UseWorldOverlay(const Frame& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, f.sceneFbo);
    glViewport(0, 0, f.width, f.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Overlays do not hide one another, so their draw order decides. The mask stays off
    // afterwards, and clearing depth needs it on again.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    UseUnlit(f.viewProj);
}

// Needs the scene program in use. Setting uAlphaTex elsewhere would leave alphaTex_ stale and this
// early return wrong.
void RenderContext::SetAlphaTexture(bool alpha) {
    if (alphaTex_ == (alpha ? 1 : 0)) return;
    alphaTex_ = alpha ? 1 : 0;
    glUniform1i(u_.alphaTex, alphaTex_);
}

void RenderContext::DrawDynamic(const std::vector<DrawVertex>& v, unsigned texture, bool alphaTexture) {
    if (v.empty()) return;
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    // Fresh storage for each draw, so earlier draws still pending keep the vertices they were
    // given.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(DrawVertex)), v.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetAlphaTexture(alphaTexture);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size()));
    ++stats_->drawCalls;
}

// Call it before appending. With six vertices collected for texture 3, Queue(3, false) lets the
// list grow, while Queue(5, false) first draws the six with texture 3 and then notes 5 for what
// follows.
void RenderContext::Queue(unsigned texture, bool alphaTexture) {
    if (!vertices_.empty() && (texture != queuedTexture_ || alphaTexture != queuedAlpha_)) Flush();
    queuedTexture_ = texture;
    queuedAlpha_ = alphaTexture;
}

// The vertices are drawn with the GL state and matrix current now, not those at Queue time, so
// flush before changing either.
void RenderContext::Flush() {
    DrawDynamic(vertices_, queuedTexture_, queuedAlpha_);
    vertices_.clear();
}

// One list is shared by all callers: a second call empties what the first one filled, so draw it
// before asking again. The queued vertices are not touched.
std::vector<DrawVertex>& RenderContext::Scratch() {
    scratchVertices_.clear();
    return scratchVertices_;
}

} // namespace hs
