/*
 * Builds the passes once and runs them in that same order each frame over a shared Frame record.
 * Render resets the statistics, prepares the passes if the scene changed, sizes and clears the
 * scene target, and then hands the frame to each pass in turn. The scene may be smaller than the
 * output, so the frame carries both sizes.
 */
#include "engine/render/GLRenderer.h"

#include "engine/platform/GL.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/passes/GatherPass.h"
#include "engine/render/passes/OpaquePass.h"
#include "engine/render/passes/OutlinePass.h"
#include "engine/render/passes/ParticlePass.h"
#include "engine/render/passes/PostPass.h"
#include "engine/render/passes/ShadowPass.h"
#include "engine/render/passes/SpritePass.h"
#include "engine/render/passes/TransparentPass.h"
#include "engine/render/passes/UIPass.h"
#include "engine/render/passes/WorldTextPass.h"

namespace hs {

GLRenderer::GLRenderer() {
    if (!context_.Ready()) return;
    auto gather = std::make_unique<GatherPass>(context_);
    auto shadow = std::make_unique<ShadowPass>(*gather);
    auto post = std::make_unique<PostPass>(scene_);
    // Returning here leaves passes_ empty and ready_ false, which turns Render into a no-op.
    if (!shadow->Ready() || !post->Ready()) return;
    // Moving the pointer into passes_ leaves the pass itself in place, so references to it stay
    // valid.
    GatherPass& g = *gather;
    passes_.push_back(std::move(gather));
    passes_.push_back(std::move(shadow));
    passes_.push_back(std::make_unique<OpaquePass>(context_, g));
    passes_.push_back(std::make_unique<OutlinePass>(context_, g));
    passes_.push_back(std::make_unique<TransparentPass>(g));
    passes_.push_back(std::make_unique<SpritePass>(context_));
    passes_.push_back(std::make_unique<ParticlePass>(context_));
    passes_.push_back(std::make_unique<WorldTextPass>(context_, text_));
    passes_.push_back(std::move(post));
    passes_.push_back(std::make_unique<UIPass>(context_, text_));
    ready_ = true;
}

GLRenderer::~GLRenderer() = default;

void GLRenderer::PrepareScene(World& world) {
    // Both are compared because one world can load another scene, and two worlds can have the same
    // load count.
    if (preparedWorld_ == &world && preparedLoads_ == world.SceneLoadCount()) return;
    preparedWorld_ = &world;
    preparedLoads_ = world.SceneLoadCount();
    context_.Prepare(world);
    for (auto& p : passes_) p->Prepare(world);
}

void GLRenderer::Render(World& world, int width, int height, unsigned target) {
    if (!ready_ || width <= 0 || height <= 0) return;
    stats_ = {};
    // The first frame is 1, so a mesh whose posedFrame is still 0 matches no frame.
    ++frame_;
    context_.BeginFrame(stats_);
    PrepareScene(world);
    Camera* cam = Camera::Main(world);
    // The world may be drawn at fewer pixels than the target (a slow device holding its frame
    // rate); the grading pass stretches it over the whole target and the UI is drawn at full size.
    const float scale = world.System<Display>().SceneScale();
    int sceneW = width, sceneH = height;
    if (scale < 1.0f) {
        // At a scale of 0.75, 1920×1080 becomes 1440×810; the floor of 1 keeps a tiny window from
        // rounding to an empty target.
        sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
        sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    }
    scene_.Ensure(sceneW, sceneH, sceneW != width || sceneH != height);

    Frame f{world, stats_, frame_, cam, target, width, height, sceneW, sceneH, scene_.DrawFramebuffer(), Mat4{}, {}, false, Mat4{}, 0};
    glBindFramebuffer(GL_FRAMEBUFFER, f.sceneFbo);
    glViewport(0, 0, sceneW, sceneH);
    Color bg = cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    // Clearing depth obeys the depth mask, so a mask left off would keep the last frame's depth.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the matrix stays the identity and the passes still run, over the default
    // background.
    if (cam) f.viewProj = cam->ProjectionMatrix(static_cast<float>(sceneW) / sceneH) * cam->ViewMatrix();

    for (auto& p : passes_) p->Run(f);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace hs
