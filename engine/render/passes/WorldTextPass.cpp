/*
 * Lays out the live world texts as glyph quads and draws them all at once with the font's texture.
 * Each text picks its axes, its scale and an origin derived from its alignment, then appends to
 * one shared scratch list. The font must be ready before its metrics are read, so Run leaves early
 * otherwise.
 */
#include "engine/render/passes/WorldTextPass.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderLists.h"
#include "engine/render/TextQuads.h"
#include "engine/render/WorldText.h"

namespace hs {

void WorldTextPass::Run(Frame& f) {
    if (!f.camera) return;
    const auto& texts = RenderLists::Live<WorldText>(f.world);
    if (texts.empty() || !text_.Ready(f.world)) return;
    context_.UseWorldOverlay(f);
    const Transform& ct = f.camera->GetTransform();
    const float lineHeight = text_.Font().LineHeight();
    std::vector<DrawVertex>& v = context_.Scratch();
    for (WorldText* t : texts) {
        if (t->text.empty()) continue;
        const Transform& tr = t->GetTransform();
        Vec3 right = t->faceCamera ? ct.Right() : tr.Right();
        Vec3 up = t->faceCamera ? ct.Up() : tr.Up();
        // characterSize is the height of a line in world units: 0.5 with a font line height of 40
        // gives a scale of 0.0125.
        float scale = t->characterSize / lineHeight;
        float align = t->alignment == WorldTextAlignment::Left ? 0.0f : t->alignment == WorldTextAlignment::Center ? 0.5f : 1.0f;
        // Alignment around the transform: the box is the text's own width, placed to its left.
        float width = text_.WidestLine(t->text) * scale;
        // Shifts left by the aligned share of the width, so a centred text 4 units wide starts 2
        // units left of the transform. Raising it by half a line centres the first line vertically
        // on the transform.
        Vec3 origin = tr.Position() - right * (width * align) + up * (t->characterSize * 0.5f);
        if (TextQuads::NeedsShadow(t->color)) {
            Vec3 offset = (right - up) * (t->characterSize * TextQuads::kShadowOffset);
            // Appended ahead of the text itself, so within the single draw the dark copy is
            // submitted first.
            text_.Append(v, t->text, origin + offset, right, up, scale, TextQuads::ShadowOf(t->color), align, width);
        }
        text_.Append(v, t->text, origin, right, up, scale, t->color, align, width);
    }
    context_.DrawDynamic(v, text_.Texture(), true);
}

} // namespace hs
