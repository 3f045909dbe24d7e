#pragma once
// Base of everything the renderer draws from a scene object (mesh, sprite and line renderers).
// Holds what every kind shares: shadow flags and the renderer's own property block, which the
// renderer owns by value; callers copy it out, change it and hand it back.
#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace hs {

class Renderer : public Component {
public:
    bool castShadows = true;
    bool receiveShadows = true;
    // Drawn later (on top among transparent things) with a higher order.
    int sortingOrder = 0;

    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const { return !block_.IsEmpty(); }
    const MaterialPropertyBlock& PropertyBlock() const { return block_; }

protected:
    Renderer() = default;

private:
    MaterialPropertyBlock block_;
};

} // namespace hs
