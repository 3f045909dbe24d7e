/*
 * Computes a rect from its parent's rect, its anchors and its pivot, and writes the result to the
 * transform's local position. Setters change a field and call Layout, which places this rect and,
 * when its size may have changed, the rects below it. Sizes aren't stored: LocalRect works them
 * out through the parents on each call. Moves made directly on the transform are folded back into
 * anchoredPosition.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Canvas.h"

namespace hs {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}

Rect UIRect::ParentRect() const {
    Transform* parent = GetTransform().Parent();
    if (!parent) return {};
    SceneObject& po = parent->Owner();
    if (Canvas* c = po.GetComponent<Canvas>()) return c->LocalRect();
    if (UIRect* r = po.GetComponent<UIRect>()) return r->LocalRect();
    // Under a parent with neither component the rect is empty, so anchors have no effect and
    // sizeDelta alone gives the size.
    return {};
}

Rect UIRect::LocalRect() const {
    if (Canvas* c = GetComponent<Canvas>()) return c->LocalRect();
    Rect parent = ParentRect();
    // With a parent 800 wide, anchors 0.25 to 0.75 and a sizeDelta of 20, the width is 400 + 20 =
    // 420; a pivot of 0.5 then puts the left edge at -210.
    Vec2 size = Mul(parent.Size(), anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 UIRect::PivotInParent() const {
    Rect pr = ParentRect();
    Vec2 amin = pr.Min() + Mul(pr.Size(), anchorMin);
    Vec2 amax = pr.Min() + Mul(pr.Size(), anchorMax);
    return amin + Mul(amax - amin, pivot) + anchoredPosition;
}

void UIRect::AdoptTransformMove() {
    // Until a first layout there is no written position to compare with.
    if (!written_) return;
    Vec3 lp = GetTransform().LocalPosition();
    Vec2 now{lp.x, lp.y};
    if (now == lastWritten_) return;
    // Adds only the difference: written at 100 and now found at 130, the anchored position grows
    // by 30.
    anchoredPosition += now - lastWritten_;
    lastWritten_ = now;
}

Vec2 UIRect::AnchoredPosition() {
    AdoptTransformMove();
    return anchoredPosition;
}

void UIRect::SetAnchoredPosition(Vec2 p) {
    // Adopting first brings lastWritten_ up to date; otherwise Layout would add an earlier
    // transform move on top of p.
    AdoptTransformMove();
    anchoredPosition = p;
    Layout(false);
}

void UIRect::SetSizeDelta(Vec2 s) {
    sizeDelta = s;
    Layout(true);
}

void UIRect::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    Layout(true);
}

void UIRect::SetPivot(Vec2 p) {
    pivot = p;
    Layout(true);
}

void UIRect::OnEnable() {
    NoteChange();
    Layout(false);
}

void UIRect::OnDisable() { NoteChange(); }

void UIRect::Layout(bool children) {
    if (Canvas* c = GetComponent<Canvas>()) {
        // An object with a Canvas is not positioned here; only a full layout is passed on to it.
        if (children) c->ForceLayout();
        return;
    }
    AdoptTransformMove();
    Vec2 p = PivotInParent();
    Transform& t = GetTransform();
    Vec3 lp = t.LocalPosition();
    // Writes only on a real change, and keeps the z it found.
    if (lp.x != p.x || lp.y != p.y) t.SetLocalPosition({p.x, p.y, lp.z});
    lastWritten_ = p;
    written_ = true;
    if (children) LayoutChildren(t);
}

void UIRect::LayoutChildren(Transform& parent) {
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        Transform* child = parent.Child(i);
        SceneObject& o = child->Owner();
        // Objects with neither component are walked through, to reach rects deeper down.
        if (Canvas* c = o.GetComponent<Canvas>()) c->ForceLayout();
        else if (UIRect* r = o.GetComponent<UIRect>()) r->Layout(true);
        else LayoutChildren(*child);
    }
}

std::array<Vec3, 4> UIRect::WorldCorners() const {
    Rect r = LocalRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
            t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect UIRect::ScreenRect() const {
    auto c = WorldCorners();
    Vec2 lo{c[0].x, c[0].y}, hi = lo;
    // Taking all four corners gives a rotated rect its bounding box.
    for (const Vec3& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::FromMinMax(lo, hi);
}

Vec2 UIRect::ScreenPointToLocalPoint(Vec2 screen) const {
    Vec3 l = GetTransform().InverseTransformPoint({screen.x, screen.y, 0});
    return {l.x, l.y};
}

// Tested in local space, so a rotated rect is hit by its true shape, not by the box of ScreenRect.
bool UIRect::ContainsScreenPoint(Vec2 screen) const { return LocalRect().Contains(ScreenPointToLocalPoint(screen)); }

HS_COMPONENT(UIRect) {
    type.Field("anchorMin", &UIRect::anchorMin);
    type.Field("anchorMax", &UIRect::anchorMax);
    type.Field("pivot", &UIRect::pivot);
    type.Field("anchoredPosition", &UIRect::anchoredPosition);
    type.Field("sizeDelta", &UIRect::sizeDelta);
}

} // namespace hs
