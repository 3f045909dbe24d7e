#pragma once
// The UI: every root canvas bottom first, its images and text labels as screen-space quads
// over the graded frame at the target's full size (neighbours in drawing order that share a
// texture, the font's say, share a draw).
#include <vector>

#include "engine/render/RenderPass.h"

namespace hs {

class Canvas;
class RenderContext;
class TextQuads;
class UIGraphic;

class UIPass : public RenderPass {
public:
    UIPass(RenderContext& context, TextQuads& text) : context_(context), text_(text) {}
    void Prepare(World& world) override;
    void Run(Frame& frame) override;

private:
    RenderContext& context_;
    TextQuads& text_;
    std::vector<Canvas*> canvases_;
    std::vector<UIGraphic*> graphics_;
};

} // namespace hs
