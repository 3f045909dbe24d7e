#pragma once
// Draws a sprite as a textured quad in the world on its transform (one world unit is
// pixelsPerUnit of the image's pixels), tinted by `color`. Faces -Z of its transform, so an
// unrotated sprite faces a camera looking down +Z.
#include "engine/core/Color.h"
#include "engine/data/AssetRef.h"
#include "engine/render/Renderer.h"

namespace hs {

class Sprite;

class SpriteRenderer : public Renderer {
public:
    AssetRef<Sprite> sprite;  // none draws a plain 1×1 quad of `color`
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
