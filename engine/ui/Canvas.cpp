/*
 * Fits a UI tree to the screen: it derives a scale from the screen and the reference resolution,
 * writes it to the canvas's transform and its UIRect if there is one, then lays out the children.
 * UpdateLayout compares the current inputs with those stored after the last pass and skips the
 * work when they are equal, while ForceLayout always does it. Enabling registers the canvas for UI
 * events before laying it out.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Display.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace hs {

Vec2 Canvas::ScreenSize() const {
    if (const Display* d = GetWorld().FindSystem<Display>())
        return {static_cast<float>(d->PixelWidth()), static_cast<float>(d->PixelHeight())};
    return {static_cast<float>(Display::kDefaultWidth), static_cast<float>(Display::kDefaultHeight)};
}

float Canvas::ScaleFactor() const {
    Vec2 screen = ScreenSize();
    // Written as negated comparisons so that NaN also ends here. Returning 1 keeps the logarithms
    // below and the division in Size() defined.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    // With a 1080x1920 reference, screens of 1080x1920 and 1920x1080 both give 1080 / 1080 = 1.
    if (scaleMode == CanvasScaleMode::ShorterSide)
        return std::min(screen.x, screen.y) / std::min(referenceResolution.x, referenceResolution.y);
    // Blending in log space keeps a width match and a height match symmetric: halfway between
    // a 2x and a 0.5x fit is 1x, not 1.25x.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    // std::clamp would pass NaN through, so a non-finite match counts as 0, a pure width fit.
    float m = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

Rect Canvas::LocalRect() const {
    Vec2 s = Size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

void Canvas::ApplyToTransform() {
    Transform& t = GetTransform();
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.SetRotation(Quat::Identity());
    Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // Dividing by the parent's scale cancels it: a factor of 2 under a parent scaled 0.5 stores 4.
    // A zero parent component leaves the factor undivided.
    t.SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(s, parentScale.z)});
    if (UIRect* r = GetComponent<UIRect>()) {
        Vec2 size = Size();
        // Both anchors at zero make sizeDelta the full size, and with a centred pivot the position
        // is half of it: (540, 960) for 1080x1920.
        r->anchorMin = r->anchorMax = Vec2{0, 0};
        r->pivot = {0.5f, 0.5f};
        r->sizeDelta = size;
        r->anchoredPosition = size * 0.5f;
    }
}

Canvas::LayoutKey Canvas::CurrentKey() const {
    const Transform& t = GetTransform();
    LayoutKey k;
    k.screen = ScreenSize();
    k.referenceResolution = referenceResolution;
    k.match = matchWidthOrHeight;
    k.mode = scaleMode;
    k.parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3::One();
    k.position = t.LocalPosition();
    k.rotation = t.LocalRotation();
    k.scale = t.LocalScale();
    k.rectChanges = UIRect::Changes();
    k.hierarchyChanges = Transform::HierarchyChanges();
    return k;
}

void Canvas::UpdateLayout() {
    if (everLaidOut_ && CurrentKey() == laidOut_) return;
    ForceLayout();
}

void Canvas::ForceLayout() {
    ApplyToTransform();
    UIRect::LayoutChildren(GetTransform());
    // Taken after ApplyToTransform, since the key includes the transform written there; an earlier
    // key could differ at the next UpdateLayout and cause a needless pass.
    laidOut_ = CurrentKey();
    everLaidOut_ = true;
    ++layoutPasses_;
}

namespace {
void Collect(const SceneObject& o, std::vector<UIGraphic*>& out) {
    // An inactive object ends the walk for its whole subtree, whereas a disabled graphic below is
    // skipped alone.
    if (!o.ActiveInHierarchy()) return;
    o.ForEachComponent<UIGraphic>([&](UIGraphic* g) {
        if (g->Enabled()) out.push_back(g);
    });
    const Transform& t = o.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) Collect(t.Child(i)->Owner(), out);
}
} // namespace

void Canvas::CollectGraphics(std::vector<UIGraphic*>& out) const { Collect(Owner(), out); }

bool Canvas::IsNested() const {
    const Transform* parent = GetTransform().Parent();
    // The search starts at the parent so that this canvas does not find itself.
    return parent && parent->Owner().GetComponentInParent<Canvas>() != nullptr;
}

void Canvas::OnCreate() { ApplyToTransform(); }

void Canvas::OnEnable() {
    GetWorld().System<UIEventSystem>().AddCanvas(*this);
    ForceLayout();
}

void Canvas::OnDisable() {
    if (auto* s = GetWorld().FindSystem<UIEventSystem>()) s->RemoveCanvas(*this);
}

HS_ENUM(CanvasScaleMode) {
    type.Value("MatchWidthOrHeight", CanvasScaleMode::MatchWidthOrHeight);
    type.Value("ShorterSide", CanvasScaleMode::ShorterSide);
}

HS_COMPONENT(Canvas) {
    type.Field("referenceResolution", &Canvas::referenceResolution);
    type.Field("scaleMode", &Canvas::scaleMode);
    type.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    type.Field("sortOrder", &Canvas::sortOrder);
}

} // namespace hs
