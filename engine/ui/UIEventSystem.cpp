#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIRect.h"

namespace hs {

// Room for a tap made with the world, so that the first tap of a level, whenever it comes,
// allocates nothing: a frame's events, the canvases and graphics a raycast walks, the handlers
// of nested deliveries, and the state of the pointer the platform and the bots use.
UIEventSystem::UIEventSystem(World& world) : WorldSystem(world) {
    frameEvents_.reserve(16);
    rayCanvases_.reserve(8);
    rayGraphics_.reserve(256);
    handlerStack_.reserve(32);
    pointers_.try_emplace(0);
}

void UIEventSystem::FrameUpdate(const Time&) {
    UpdateLayout();
    if (!readInput_) return;
    Input& in = GetWorld().GetInput();
    // A copy: a handler may queue new input, which belongs to the next frame. Its storage is
    // kept, so that a frame with a tap allocates nothing once warm.
    frameEvents_.assign(in.PointerEvents().begin(), in.PointerEvents().end());
    for (const PointerEvent& e : frameEvents_) Feed(e);
    const std::pair<Key, MoveDirection> keys[] = {
        {Key::Left, MoveDirection::Left}, {Key::Right, MoveDirection::Right},
        {Key::Up, MoveDirection::Up}, {Key::Down, MoveDirection::Down}};
    for (auto [key, dir] : keys)
        if (in.GetKeyDown(key)) FeedMove(dir);
}

void UIEventSystem::ComponentDestroyed(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) RemoveCanvas(*canvas);
}

namespace {
size_t CountGraphics(const SceneObject& o) {
    size_t n = 0;
    o.ForEachComponent<UIGraphic>([&](UIGraphic*) { ++n; });
    const Transform& t = o.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) n += CountGraphics(t.Child(i)->Owner());
    return n;
}
} // namespace

void UIEventSystem::AddCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) != canvases_.end()) return;
    canvases_.push_back(&c);
    // A raycast collects one canvas at a time: room for all of this one's graphics, the ones
    // not shown yet included, keeps a later tap from growing the buffer.
    rayCanvases_.reserve(canvases_.size());
    rayGraphics_.reserve(CountGraphics(c.Owner()));
}

void UIEventSystem::RemoveCanvas(Canvas& c) { std::erase(canvases_, &c); }

void UIEventSystem::CanvasesTopFirst(std::vector<Canvas*>& out) const {
    out.assign(canvases_.rbegin(), canvases_.rend());  // later ones over earlier ones
    // An insertion sort: stable like std::stable_sort, but with no buffer of its own, and the
    // canvases are few.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortOrder > out[j - 1]->sortOrder; --j) std::swap(out[j], out[j - 1]);
}

void UIEventSystem::RootCanvasesBottomFirst(std::vector<Canvas*>& out) const {
    // Nested canvases are drawn as part of their root. The same insertion sort as above, the
    // other way round: lower sort orders first, among equals the ones that went live first.
    out.clear();
    for (Canvas* c : canvases_)
        if (c->IsActiveAndEnabled() && !c->IsNested()) out.push_back(c);
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortOrder < out[j - 1]->sortOrder; --j) std::swap(out[j], out[j - 1]);
}

void UIEventSystem::UpdateLayout() {
    for (size_t i = 0; i < canvases_.size(); ++i)
        if (canvases_[i]->IsActiveAndEnabled() && !canvases_[i]->IsNested()) canvases_[i]->UpdateLayout();
}

SceneObject* UIEventSystem::Raycast(Vec2 screen) {
    // Both buffers are members: nothing reenters here between filling and reading them.
    CanvasesTopFirst(rayCanvases_);
    for (Canvas* c : rayCanvases_) {
        if (!c->IsActiveAndEnabled() || c->IsNested()) continue;  // hit as part of its root
        rayGraphics_.clear();
        c->CollectGraphics(rayGraphics_);
        for (auto it = rayGraphics_.rbegin(); it != rayGraphics_.rend(); ++it) {
            UIGraphic* g = *it;
            if (!g->raycastTarget) continue;
            UIRect* r = g->Rect();
            if (!r || !r->ContainsScreenPoint(screen)) continue;
            SceneObject& o = g->Owner();
            if (!CanvasGroup::EffectiveBlocksRaycasts(o) || CanvasGroup::EffectiveAlpha(o) <= 0) continue;
            return &o;
        }
    }
    return nullptr;
}

UIEventSystem::HandlerSnapshot::HandlerSnapshot(UIEventSystem& system, const SceneObject& o)
    : stack(system.handlerStack_), begin(stack.size()) {
    for (const auto& c : o.Components())
        if (dynamic_cast<PointerHandler*>(c.get())) stack.emplace_back(c.get());
    end = stack.size();
}

SceneObject* UIEventSystem::ElementOf(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr)
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return o;
    return nullptr;
}

SceneObject* UIEventSystem::Hovered(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.entered.Get();
}

float UIEventSystem::Now() const { return GetWorld().GetTime().unscaledTime; }

PointerEventData UIEventSystem::MakeData(int id, const PointerState& p, SceneObject* hit) const {
    PointerEventData d;
    d.pointerId = id;
    d.position = p.position;
    d.pressPosition = p.pressPosition;
    d.hit = Ref<SceneObject>(hit);
    d.pressed = p.pressed;
    d.entered = p.entered;
    d.clickCount = lastClickCount_;
    d.clickTime = lastClickTime_;
    return d;
}

void UIEventSystem::Deliver(SceneObject* target, Kind kind, const PointerEventData& data) {
    static const char* const kHookNames[] = {"OnPointerEnter", "OnPointerExit", "OnPointerDown",
                                             "OnPointerUp", "OnPointerClick", "OnDrag"};
    Ref<SceneObject> at(target);
    while (SceneObject* o = at.Get()) {
        if (!o->ActiveInHierarchy()) return;
        // Handlers may add or remove components; walk a snapshot of handles.
        HandlerSnapshot handlers(*this, *o);
        bool handled = false;
        for (size_t i = handlers.begin; i < handlers.end; ++i) {
            Component* c = handlerStack_[i].Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            auto* h = dynamic_cast<PointerHandler*>(c);
            h->unhandled_ = false;
            GetWorld().InvokeHook(*c, kHookNames[static_cast<int>(kind)], [&] {
                switch (kind) {
                    case Kind::Enter: h->OnPointerEnter(data); break;
                    case Kind::Exit: h->OnPointerExit(data); break;
                    case Kind::Down: h->OnPointerDown(data); break;
                    case Kind::Up: h->OnPointerUp(data); break;
                    case Kind::Click: h->OnPointerClick(data); break;
                    case Kind::Drag: h->OnDrag(data); break;
                }
            });
            if (!h->unhandled_) handled = true;
        }
        if (handled) return;
        o = at.Get();
        if (!o) return;
        Transform* parent = o->GetTransform().Parent();
        at = parent ? Ref<SceneObject>(&parent->Owner()) : Ref<SceneObject>();
    }
}

void UIEventSystem::UpdateHover(PointerState& p, SceneObject* element, PointerEventData& data) {
    SceneObject* old = p.entered.Get();
    if (old && !old->ActiveInHierarchy()) old = nullptr;  // gone quietly: nothing to exit
    if (old == element) {
        p.entered = Ref<SceneObject>(element);
        data.entered = p.entered;
        return;
    }
    if (old) Deliver(old, Kind::Exit, data);
    p.entered = Ref<SceneObject>(element);
    data.entered = p.entered;
    if (element) Deliver(element, Kind::Enter, data);
}

void UIEventSystem::Feed(const PointerEvent& e) {
    if (!GetWorld().InFrame()) UpdateLayout();
    PointerState& p = pointers_[e.pointerId];
    Vec2 delta = p.seen ? e.position - p.position : Vec2{};
    p.position = e.position;
    p.seen = true;
    SceneObject* hit = Raycast(e.position);
    SceneObject* element = ElementOf(hit);
    PointerEventData data = MakeData(e.pointerId, p, hit);
    data.delta = delta;

    switch (e.kind) {
        case PointerEvent::Kind::Move:
            UpdateHover(p, element, data);
            if (p.down)
                if (SceneObject* pressed = p.pressed.Get()) Deliver(pressed, Kind::Drag, data);
            break;
        case PointerEvent::Kind::Down: {
            UpdateHover(p, element, data);
            p.down = true;
            p.pressPosition = e.position;
            p.pressed = Ref<SceneObject>(element);
            if (!(lastClicked_ == p.pressed)) lastClicked_.Reset();  // a press elsewhere ends a run of clicks
            data.pressPosition = p.pressPosition;
            data.pressed = p.pressed;
            selected_ = p.pressed;
            if (element) Deliver(element, Kind::Down, data);
            break;
        }
        case PointerEvent::Kind::Up: {
            // An up without a down (a press that began outside the window) delivers nothing.
            if (!p.down) break;
            p.down = false;
            UpdateHover(p, element, data);
            Ref<SceneObject> pressedRef = p.pressed;
            p.pressed.Reset();
            SceneObject* pressed = pressedRef.Get();
            if (!pressed) break;
            Deliver(pressed, Kind::Up, data);
            if (pressed != element || !pressedRef || !pressed->ActiveInHierarchy()) break;
            float now = Now();
            bool streak = lastClicked_ == pressedRef && lastClicked_.Get() && now - lastClickTime_ < kClickInterval;
            lastClickCount_ = streak ? lastClickCount_ + 1 : 1;
            lastClickTime_ = now;
            lastClicked_ = pressedRef;
            data.clickCount = lastClickCount_;
            data.clickTime = now;
            Deliver(pressed, Kind::Click, data);
            break;
        }
    }
}

void UIEventSystem::FeedMove(MoveDirection direction) {
    SceneObject* s = selected_.Get();
    if (!s || !s->ActiveInHierarchy()) return;
    MoveEventData d;
    d.direction = direction;
    switch (direction) {
        case MoveDirection::Left: d.moveVector = {-1, 0}; break;
        case MoveDirection::Right: d.moveVector = {1, 0}; break;
        case MoveDirection::Up: d.moveVector = {0, 1}; break;
        case MoveDirection::Down: d.moveVector = {0, -1}; break;
        case MoveDirection::None: break;
    }
    HandlerSnapshot handlers(*this, *s);
    for (size_t i = handlers.begin; i < handlers.end; ++i) {
        Component* c = handlerStack_[i].Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        GetWorld().InvokeHook(*c, "OnMove", [&] { h->OnMove(d); });
    }
}

} // namespace hs
