/*
 * Draws the world's sprites and then its line renderers, in two separate stages. Sprites are
 * queued by texture into the context's shared vertex list and flushed; lines are built in the
 * scratch list and go out in one white-textured draw. The flush comes first, so sprites are
 * submitted before lines.
 */
#include "engine/render/passes/SpritePass.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Sprite.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderLists.h"
#include "engine/render/SpriteRenderer.h"

namespace hs {

void SpritePass::Run(Frame& f) {
    if (!f.camera) return;
    context_.UseWorldOverlay(f);
    Vec3 camPos = f.camera->GetTransform().Position();

    std::vector<DrawVertex>& quads = context_.Vertices();
    for (SpriteRenderer* s : RenderLists::Live<SpriteRenderer>(f.world)) {
        const Sprite* sp = s->sprite.Get();
        Vec2 size{1, 1};
        // Without a usable sprite the quad stays 1 by 1 unit. A pixel size of 128 by 64 at 64
        // pixels per unit gives 2 by 1.
        if (sp && sp->Width() > 0 && sp->pixelsPerUnit > 0) size = sp->PixelSize() / sp->pixelsPerUnit;
        const Transform& t = s->GetTransform();
        Vec3 right = t.TransformDirection({size.x, 0, 0}), up = t.TransformDirection({0, size.y, 0});
        Vec3 scale = t.LossyScale();
        // Scale is applied here, on top of the transformed directions; a negative scale reverses
        // the edge and mirrors the sprite.
        right *= scale.x;
        up *= scale.y;
        Vec2 uv0{s->flipX ? 1.0f : 0.0f, s->flipY ? 1.0f : 0.0f}, uv1{s->flipX ? 0.0f : 1.0f, s->flipY ? 0.0f : 1.0f};
        // As in the UI pass, the texture is queued before the quad's vertices are appended, and
        // Flush follows the last one.
        context_.Queue(sp ? context_.TextureFor(sp->FullPath()) : context_.White(), false);
        Quad(quads, t.Position() - right * 0.5f - up * 0.5f, right, up, s->color, uv0, uv1);
    }
    context_.Flush();

    std::vector<DrawVertex>& v = context_.Scratch();
    for (LineRenderer* l : RenderLists::Live<LineRenderer>(f.world)) {
        if (l->points.size() < 2) continue;
        std::vector<Vec3> p = l->WorldPoints();
        // Repeating the first point closes the outline: four points then give four segments
        // instead of three.
        if (l->loop) p.push_back(p.front());
        float hw = l->EffectiveWidth() * 0.5f;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            Vec3 d = p[i + 1] - p[i];
            // The cross product is at right angles to both the segment and the line of sight, so
            // the ribbon turns its width to the camera. Each segment computes its own side, so
            // neighbours are not mitred at the joint.
            Vec3 side = Vec3::Cross(d, camPos - p[i]).Normalized() * hw;
            Vec3 a = p[i] - side, b = p[i] + side, c = p[i + 1] + side, e = p[i + 1] - side;
            Vec3 n{0, 1, 0};
            DrawVertex va{a, n, {0, 0}, l->color}, vb{b, n, {0, 1}, l->color}, vc{c, n, {1, 1}, l->color}, ve{e, n, {1, 0}, l->color};
            // Two triangles per segment, sharing the diagonal from a to c.
            v.insert(v.end(), {va, vb, vc, va, vc, ve});
        }
    }
    context_.DrawDynamic(v, context_.White(), false);
}

} // namespace hs
