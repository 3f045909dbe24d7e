#pragma once
// The layout of a UI element inside its parent's rect: anchors (fractions of the parent rect),
// a pivot (fraction of the own rect), the pivot's offset from the anchors and the size beyond
// the anchors' span. Layout writes the result into the Transform's local position (x, y), so
// scaling, rotating and moving UI elements works through the transform, and on an overlay
// canvas world coordinates are screen pixels. Moving the transform directly moves the
// anchored position with it.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/ui/Rect.h"

namespace hs {

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 p);
    void SetSizeDelta(Vec2 s);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);

    // The own rect in local coordinates (origin at the pivot).
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // The parent's rect in the parent's local coordinates: the parent's UIRect, a canvas, or
    // an empty rect at the origin.
    Rect ParentRect() const;
    // Lower-left, upper-left, upper-right, lower-right, in world (on an overlay canvas: screen
    // pixel) coordinates.
    std::array<Vec3, 4> WorldCorners() const;
    // The bounding box of the world corners.
    Rect ScreenRect() const;
    // A screen point (pixels, origin bottom left) in this rect's local coordinates, through
    // the transforms of the parent chain (no camera: the canvas is drawn over the screen).
    Vec2 ScreenPointToLocalPoint(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Writes the layout into the transform, and with `children` into the subtree's.
    void Layout(bool children = true);
    // Lays out every UIRect below `parent` (not the parent itself).
    static void LayoutChildren(Transform& parent);

    void OnEnable() override;
    void OnDisable() override;

    // Counts rects going live or not, which canvases lay out again for. The setters need no
    // count: each lays out what it changes (its own rect, and with a new size its subtree),
    // and no other rect's layout depends on it.
    static uint64_t Changes() { return changes_; }

private:
    Vec2 PivotInParent() const;
    void AdoptTransformMove();
    static void NoteChange() { ++changes_; }
    static inline uint64_t changes_ = 0;
    bool written_ = false;
    Vec2 lastWritten_;
};

} // namespace hs
