#pragma once
// A UI element that draws a sprite (or a plain rectangle of its colour without one),
// stretched over its UIRect.
#include "engine/data/AssetRef.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIGraphic.h"

namespace hs {

class Image : public UIGraphic {
public:
    AssetRef<Sprite> sprite;
    bool preserveAspect = false;

    ~Image() override;
    void SetSprite(AssetRef<Sprite> s) { sprite = std::move(s); }
};

} // namespace hs
