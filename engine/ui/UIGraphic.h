#pragma once
// Base of the UI elements that draw something (images, text labels): a tint colour and
// whether the pointer can hit it. Drawn by the renderer inside its UIRect.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace hs {

class Canvas;
class UIRect;

class UIGraphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void SetColor(Color c) { color = c; }
    // The colour with the canvas groups' alpha applied: what the renderer draws.
    Color DrawColor() const;
    UIRect* Rect() const;
    // The canvas this graphic is drawn on (the nearest above it), or null.
    Canvas* GetCanvas() const;

protected:
    UIGraphic() = default;
};

} // namespace hs
