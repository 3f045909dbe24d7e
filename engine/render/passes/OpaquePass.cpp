/*
 * Draws the gathered opaque batches and then the models into the scene framebuffer. Run selects
 * the program before calling SetLights, because glUniform calls write to whichever program is in
 * use. The program, light uniforms and depth test it leaves behind are what the outline and
 * transparent passes draw with, so it has to run ahead of both.
 */
#include "engine/render/passes/OpaquePass.h"

#include "engine/platform/GL.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/ModelPass.h"
#include "engine/render/RenderContext.h"
#include "engine/render/passes/GatherPass.h"

namespace hs {

void OpaquePass::Run(Frame& f) {
    if (!f.camera) return;
    const RenderContext::Uniforms& u = context_.U();
    glBindFramebuffer(GL_FRAMEBUFFER, f.sceneFbo);
    glViewport(0, 0, f.width, f.height);
    glUseProgram(context_.Program());
    SetLights(f);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, f.viewProj.m);
    // Outlines are as wide in the target's pixels whatever the scene's scale.
    glUniform2f(u.viewport, static_cast<float>(f.outWidth), static_cast<float>(f.outHeight));
    glBindTexture(GL_TEXTURE_2D, context_.White());
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a fragment at exactly the stored depth replace the earlier one, so
    // coplanar surfaces resolve to the later draw.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Left-handed with y up: triangles facing the camera wind clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    gather_.Draw(GatherPass::Batches::Opaque, f);
    f.stats.drawCalls += gather_.Models().Draw(false, context_.White());
}

void OpaquePass::SetLights(const Frame& f) {
    const RenderContext::Uniforms& u = context_.U();
    const SceneLights& lights = f.lights;
    glUniform3f(u.sunDir, lights.sunDir.x, lights.sunDir.y, lights.sunDir.z);
    glUniform3f(u.sunColor, lights.sunColor.r, lights.sunColor.g, lights.sunColor.b);
    glUniform3f(u.ambient, kAmbient.r, kAmbient.g, kAmbient.b);
    glUniform1i(u.hasShadow, f.hasShadow ? 1 : 0);
    glUniform1f(u.shadowStrength, lights.shadowStrength);
    glUniformMatrix4fv(u.lightSpace, 1, GL_FALSE, f.lightSpace.m);
    // Zero-filled because the whole arrays are uploaded below whatever the count; slots past n
    // reach the shader as zeros. The loop does not test the capacity, so pointCount must stay
    // within kMaxPointLights.
    float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 3] = {};
    int n = 0;
    for (int i = 0; i < lights.pointCount; ++i) {
        const Light* l = lights.points[i];
        Vec3 p = l->GetTransform().Position();
        Color c = l->color * l->intensity;
        // The fourth component carries the range, so the second light (n = 1) fills pos[4] to
        // pos[7] and col[3] to col[5].
        pos[n * 4] = p.x; pos[n * 4 + 1] = p.y; pos[n * 4 + 2] = p.z; pos[n * 4 + 3] = l->range;
        col[n * 3] = c.r; col[n * 3 + 1] = c.g; col[n * 3 + 2] = c.b;
        ++n;
    }
    glUniform1i(u.pointCount, n);
    glUniform4fv(u.pointPos, kMaxPointLights, pos);
    glUniform3fv(u.pointColor, kMaxPointLights, col);
    glUniform1i(u.tex, 0);
    glUniform1i(u.shadow, 1);
    // The shadow map goes on unit 1, matching the sampler set above. Unit 0 must be made active
    // again afterwards, or Run's later bind of the white texture would replace the shadow map.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, f.shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glUniform1f(u.outline, 0);
    context_.SetAlphaTexture(false);
    // Constant value of attribute 3, which applies to draws whose vertex array leaves that
    // attribute disabled.
    glVertexAttrib4f(3, 1, 1, 1, 1);
}

} // namespace hs
