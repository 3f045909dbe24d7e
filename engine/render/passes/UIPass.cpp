/*
 * Lays out each root canvas, collects its graphics and turns images and labels into quads in pixel
 * coordinates. Quads accumulate in the context's shared vertex list, with a Queue call naming the
 * texture before each addition, and one Flush ends the pass. Depth testing is off, so submission
 * order alone decides what covers what. The canvas and graphic lists are members, so their
 * capacity carries over from frame to frame.
 */
#include "engine/render/passes/UIPass.h"

#include "engine/platform/GL.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TextQuads.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace hs {

void UIPass::Prepare(World& world) {
    canvases_.reserve(32);
    graphics_.reserve(1024);
}

void UIPass::Run(Frame& f) {
    const UIEventSystem* ui = f.world.FindSystem<UIEventSystem>();
    if (!ui) return;
    std::vector<Canvas*>& canvases = canvases_;
    // Nested canvases are drawn by their root's CollectGraphics. Sorted without a buffer: a
    // frame's drawing allocates nothing.
    ui->RootCanvasesBottomFirst(canvases);
    if (canvases.empty()) return;
    // One unit is one output pixel, with the origin at the lower left and y up, the directions the
    // corner and text arithmetic below relies on.
    Mat4 ortho = Mat4::Orthographic(0, static_cast<float>(f.outWidth), 0, static_cast<float>(f.outHeight), -1000, 1000);
    context_.UseUnlit(ortho);
    glUniform1f(context_.U().outline, 0);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<UIGraphic*>& graphics = graphics_;
    std::vector<DrawVertex>& quads = context_.Vertices();
    for (Canvas* c : canvases) {
        // Layout is brought up to date before any rectangle's corners are read.
        c->UpdateLayout();
        graphics.clear();
        c->CollectGraphics(graphics);
        for (UIGraphic* g : graphics) {
            UIRect* r = g->Rect();
            if (!r) continue;
            auto corners = r->WorldCorners();  // lower-left, upper-left, upper-right, lower-right
            Color col = g->DrawColor();
            // Practically invisible graphics are dropped before they cost any vertices.
            if (col.a <= 0.001f) continue;
            if (auto* img = dynamic_cast<Image*>(g)) {
                Vec3 o = corners[0], right = corners[3] - corners[0], up = corners[1] - corners[0];
                const Sprite* sp = img->sprite.Get();
                if (sp && img->preserveAspect && sp->Width() > 0 && sp->Height() > 0) {
                    float rw = right.Length(), rh = up.Length();
                    float aspect = static_cast<float>(sp->Width()) / sp->Height();
                    // Fits the sprite inside its box and centres it. A square sprite in a 200 by
                    // 100 box has ratio 2 above aspect 1, so its width becomes 100 and the origin
                    // moves 50 right; in a 100 by 200 box the other branch makes the height 100
                    // and moves it 50 up. The small floor on rh prevents a division by zero for a
                    // flat box.
                    if (rw / std::max(rh, 1e-4f) > aspect) {
                        float nw = rh * aspect;
                        o += right.Normalized() * ((rw - nw) / 2);
                        right = right.Normalized() * nw;
                    } else {
                        float nh = rw / aspect;
                        o += up.Normalized() * ((rh - nh) / 2);
                        up = up.Normalized() * nh;
                    }
                }
                context_.Queue(sp ? context_.TextureFor(sp->FullPath()) : context_.White(), false);
                Quad(quads, o, right, up, col);
            } else if (auto* label = dynamic_cast<TextLabel*>(g)) {
                // An empty label is skipped, as is any label while the font is not ready, since
                // the metrics and texture below come from it.
                if (label->text.empty() || !text_.Ready(f.world)) continue;
                const float lineHeight = text_.Font().LineHeight();
                Vec3 right = (corners[3] - corners[0]), up = (corners[1] - corners[0]);
                float boxW = right.Length(), boxH = up.Length();
                Vec3 rx = right.Normalized(), uy = up.Normalized();
                float canvasScale = c->ScaleFactor();
                // Converts atlas pixels to output pixels: a font size equal to kPixelSize on a
                // canvas with scale factor 2 gives 2.
                float scale = label->fontSize * canvasScale / FontAtlas::kPixelSize;
                // A line wider than its box is drawn smaller rather than over its neighbours: a
                // translated card name may be twice the length of the one the row was laid out for.
                if (float widest = text_.WidestLine(label->text) * scale; widest > boxW && widest > 0) scale *= boxW / widest;
                int a = static_cast<int>(label->alignment);
                // The alignment's number encodes column and row, three columns to a row, so the
                // enum's order matters. Value 5 gives column 2 (alignX 1, right) and row 1
                // (middle).
                float alignX = (a % 3) * 0.5f;
                int row = a / 3;  // 0 upper, 1 middle, 2 lower
                int lines = 1 + static_cast<int>(std::count(label->text.begin(), label->text.end(), '\n'));
                float textH = lineHeight * scale * lines;
                // Height of the text block's top above the box's lower edge. For a box 100 high
                // and text 40 high it is 100 for upper, 70 for middle and 40 for lower. Text
                // taller than the box overflows it at the bottom, at both ends or at the top
                // respectively.
                float top = row == 0 ? boxH : row == 1 ? (boxH + textH) / 2 : textH;
                Vec3 origin = corners[0] + uy * top;
                context_.Queue(text_.Texture(), true);
                // The shadow goes in before the text, because with no depth test the later quads
                // cover the earlier ones. Its offset runs right and down along the label's own
                // axes, so it turns with a rotated label.
                if (TextQuads::NeedsShadow(col)) {
                    Vec3 offset = (rx - uy) * (lineHeight * scale * TextQuads::kShadowOffset);
                    text_.Append(quads, label->text, origin + offset, rx, uy, scale, TextQuads::ShadowOf(col), alignX, boxW);
                }
                text_.Append(quads, label->text, origin, rx, uy, scale, col, alignX, boxW);
            }
        }
    }
    // The queued quads must be drawn before blending is switched off.
    context_.Flush();
    glDisable(GL_BLEND);
}

} // namespace hs
