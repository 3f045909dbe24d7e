#pragma once
// Text in the scene (WorldText): lines of the font's glyphs facing the camera or laid along
// their transform, a soft dark copy behind light text.
#include "engine/render/RenderPass.h"

namespace hs {

class RenderContext;
class TextQuads;

class WorldTextPass : public RenderPass {
public:
    WorldTextPass(RenderContext& context, TextQuads& text) : context_(context), text_(text) {}
    void Run(Frame& frame) override;

private:
    RenderContext& context_;
    TextQuads& text_;
};

} // namespace hs
