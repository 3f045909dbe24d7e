#pragma once
// The root of a UI tree drawn over the screen. It scales its reference resolution to the
// screen (matching width, height or a blend, or fitting the shorter sides to each other, so a
// layout made for the reference keeps its size on a phone held either way) and drives its own transform so that world
// coordinates below it are screen pixels: its rect is the whole screen in canvas units,
// centred. Canvases with a higher sort order are drawn, and hit, on top.
#include <functional>
#include <vector>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Quat.h"
#include "engine/core/Vector.h"
#include "engine/ui/Rect.h"

namespace hs {

class UIGraphic;

enum class CanvasScaleMode {
    MatchWidthOrHeight,  // by matchWidthOrHeight
    ShorterSide,         // the screen's shorter side shows the reference's shorter side
};

class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height, blended in between
    int sortOrder = 0;

    // The screen in pixels (the world's Display).
    Vec2 ScreenSize() const;
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas size in canvas units.
    Vec2 Size() const;
    // The canvas rect in its own local coordinates (centred on its origin).
    Rect LocalRect() const;

    // Refreshes the scale and lays out the whole tree below the canvas, when anything its
    // layout depends on may have changed since the last time: the screen, the canvas's own
    // settings or transform, a UI rect going live or not, or a re-parenting anywhere. A UI
    // rect's setters lay out what they change themselves; its fields written directly take
    // effect with its Layout() or with the next of those changes.
    void UpdateLayout();
    // Lays out the tree now, changed or not.
    void ForceLayout();
    // How many times the tree was laid out.
    uint64_t LayoutPasses() const { return layoutPasses_; }
    // Every active, enabled graphic below the canvas in drawing order (parents before their
    // children, earlier siblings first): the last one drawn is the top-most. A canvas nested
    // in another is part of its root's order (its own sort order plays no part).
    void CollectGraphics(std::vector<UIGraphic*>& out) const;
    bool IsNested() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyToTransform();
    struct LayoutKey {
        Vec2 screen, referenceResolution;
        float match = 0;
        CanvasScaleMode mode = CanvasScaleMode::MatchWidthOrHeight;
        Vec3 parentScale, position, scale;
        Quat rotation;
        uint64_t rectChanges = 0, hierarchyChanges = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey CurrentKey() const;
    LayoutKey laidOut_;
    bool everLaidOut_ = false;
    uint64_t layoutPasses_ = 0;
};

} // namespace hs
