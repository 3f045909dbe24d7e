/*
 * Turns every particle of the live emitters into one quad in the camera's plane and sends them all
 * to the GPU in a single dynamic draw. The constructor builds the disc texture on the CPU once,
 * and each Run reuses it. Lighting is worked out once per frame on the CPU and baked into the
 * vertex colours together with the fade. The quads go out in emitter order, with no sorting by
 * depth here.
 */
#include "engine/render/passes/ParticlePass.h"

#include "engine/platform/GL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderLists.h"

namespace hs {

ParticlePass::ParticlePass(RenderContext& context) : context_(context) {
    constexpr int kDisc = 64;
    // Filling with 255 makes every texel opaque white; the loop then overwrites the alpha byte
    // alone.
    std::vector<uint8_t> disc(static_cast<size_t>(kDisc) * kDisc * 4, 255);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            // Samples at texel centres, mapped to -1..1: x = 0 gives about -0.984 and x = 63 about
            // 0.984, so the disc is symmetric.
            float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            float f = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
            // A smoothstep of f, flat at both the centre and the rim. Halfway out f is 0.75, which
            // gives 0.84375 and an alpha of 215; the corners lie outside the circle, where f is
            // clamped to 0.
            disc[(static_cast<size_t>(y) * kDisc + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255 * f * f * (3 - 2 * f)));
        }
    glGenTextures(1, &disc_);
    glBindTexture(GL_TEXTURE_2D, disc_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDisc, kDisc, 0, GL_RGBA, GL_UNSIGNED_BYTE, disc.data());
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

ParticlePass::~ParticlePass() { glDeleteTextures(1, &disc_); }

void ParticlePass::Run(Frame& f) {
    if (!f.camera) return;
    const auto& emitters = RenderLists::Live<ParticleEmitter>(f.world);
    if (emitters.empty()) return;
    context_.UseWorldOverlay(f);
    const Transform& ct = f.camera->GetTransform();
    Vec3 camRight = ct.Right(), camUp = ct.Up();
    // A billboard has no facing of its own: it takes the ambient and as much of the sun as
    // the sun's height gives, so the same effect reads warm at dusk and cool in shade.
    const SceneLights& lights = f.lights;
    // sunDir points the way the light travels, so -y is the sun's height. Straight down gives a
    // sun factor of 0.6, a level or upward direction 0.24.
    float height = std::clamp(-lights.sunDir.y, 0.0f, 1.0f);
    float sun = 0.6f * (0.4f + 0.6f * height);
    Color light{kAmbient.r + lights.sunColor.r * sun, kAmbient.g + lights.sunColor.g * sun, kAmbient.b + lights.sunColor.b * sun, 1};
    auto lit = [&](Color c, float alpha) {
        return Color{std::min(1.0f, c.r * light.r), std::min(1.0f, c.g * light.g), std::min(1.0f, c.b * light.b), c.a * alpha};
    };
    std::vector<DrawVertex>& v = context_.Scratch();
    for (ParticleEmitter* e : emitters) {
        for (const Particle& p : e->Particles()) {
            Vec3 c = e->WorldPosition(p);
            float h = p.size * 0.5f;
            // They fade out over the last third of their life.
            float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Quad takes a corner and two full edges, hence the step back by half a size from the
            // centre. With 80% of its lifetime gone a particle has life 0.2 and is drawn at 0.6 of
            // its alpha; a lifetime of 0 or less never fades.
            Quad(v, c - camRight * h - camUp * h, camRight * p.size, camUp * p.size, lit(p.color, std::min(1.0f, life * 3)));
        }
    }
    context_.DrawDynamic(v, disc_, false);
}

} // namespace hs
