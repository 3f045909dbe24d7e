// Counts every heap allocation of this test program, so that a tap on the UI can be shown to
// allocate nothing once the event system's buffers have grown.
#include <gtest/gtest.h>


#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Counts what it gets; a click on the outer element feeds a pointer move from inside the
// handler, so a delivery runs nested in another one.
class Counter : public Component, public PointerHandler {
public:
    UIEventSystem* events = nullptr;
    bool nestOnClick = false;
    int downs = 0, clicks = 0, enters = 0;
    void OnPointerEnter(const PointerEventData&) override { ++enters; }
    void OnPointerDown(const PointerEventData&) override { ++downs; }
    void OnPointerClick(const PointerEventData& e) override {
        ++clicks;
        if (nestOnClick) events->Feed({PointerEvent::Kind::Move, e.position, 0});
    }
};

SceneObject& Element(test::TestWorld& w, const std::string& name, SceneObject& parent, Vec2 centre, Vec2 size) {
    auto& o = w.Create(name, &parent);
    auto& r = o.AddComponent<UIRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.anchoredPosition = centre * 2.0f;
    r.sizeDelta = size * 2.0f;
    o.AddComponent<Image>();
    return o;
}

// Two canvases sorted top first, a group, a handler on a child and two on the parent.
struct TapScene {
    test::TestWorld w;
    UIEventSystem* events = nullptr;
    Counter* outer = nullptr;
    Counter* second = nullptr;
    Counter* inner = nullptr;

    TapScene() {
        auto& back = w.Create("Back");
        back.AddComponent<Canvas>().sortOrder = 0;
        auto& front = w.Create("Front");
        front.AddComponent<Canvas>().sortOrder = 3;
        front.AddComponent<CanvasGroup>();
        events = &w->System<UIEventSystem>();
        Element(w, "Filler", back, {270, 480}, {540, 960});
        auto& card = Element(w, "Card", front, {100, 100}, {120, 160});
        auto& label = Element(w, "Label", card, {0, 0}, {60, 30});
        label.GetComponent<UIRect>()->anchorMin = label.GetComponent<UIRect>()->anchorMax = {0.5f, 0.5f};  // the card's centre
        outer = &card.AddComponent<Counter>();
        outer->events = events;
        outer->nestOnClick = true;
        second = &card.AddComponent<Counter>();
        inner = &label.AddComponent<Counter>();
        w.Step();
    }
    void Tap(Vec2 at) {
        w->GetInput().QueuePointer({PointerEvent::Kind::Down, at, 0});
        w->GetInput().QueuePointer({PointerEvent::Kind::Up, at, 0});
        w.Step();
    }
};

} // namespace

TEST(UITapAllocations, ATapThroughTheFrameAllocatesNothingOnceWarm) {
    TapScene s;
    auto tap = [&](Vec2 at) { s.Tap(at); };
    tap({100, 100});  // warm: the buffers grow to what a tap needs
    tap({60, 60});
    long before = static_cast<long>(hs::test::AllocationCount());
    for (int i = 0; i < 3; ++i) {
        tap({100, 100});  // the label, handled there
        tap({60, 60});    // the card outside the label: both its handlers, one nesting a move
    }
    long allocations = static_cast<long>(hs::test::AllocationCount()) - before;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(s.inner->clicks, 4);
    EXPECT_EQ(s.outer->clicks, 4);
    EXPECT_EQ(s.second->clicks, 4) << "the nested delivery must not cut the outer walk short";
    EXPECT_EQ(s.outer->downs, 4);
}

// The room a tap needs is made with the world and its canvases, so the first tap of a level,
// however late it comes, allocates nothing either.
TEST(UITapAllocations, TheFirstTapsOfAWorldAllocateNothing) {
    TapScene s;
    s.w.Step();  // a frame without a tap: the world's own first-frame work is not the tap's
    // Fed as the bots feed, so the input queue's own first growth is not counted as the tap's.
    auto tap = [&](Vec2 at) {
        s.events->Feed({PointerEvent::Kind::Down, at, 0});
        s.events->Feed({PointerEvent::Kind::Up, at, 0});
    };
    long before = static_cast<long>(hs::test::AllocationCount());
    tap({100, 100});
    tap({60, 60});
    EXPECT_EQ(static_cast<long>(hs::test::AllocationCount()) - before, 0);
    EXPECT_EQ(s.inner->clicks, 1);
    EXPECT_EQ(s.outer->clicks, 1);
}

// The renderer draws the root canvases in this order every frame: lower sort orders first,
// equals in the order they went live, nested and inactive ones left to their root or out; and
// sorting them takes no buffer.
TEST(UITapAllocations, CanvasesInDrawingOrder_AreSortedStablyWithoutAllocating) {
    test::TestWorld w;
    const std::pair<const char*, int> made[] = {{"A", 0}, {"B", 3}, {"C", 0}, {"D", -1}, {"E", 3}, {"Off", -5}};
    for (auto [name, order] : made) w.Create(name).AddComponent<Canvas>().sortOrder = order;
    w.Create("Nested", &w.Get("A")).AddComponent<Canvas>().sortOrder = -9;
    w.Get("Off").SetActive(false);
    UIEventSystem& events = w->System<UIEventSystem>();
    std::vector<Canvas*> order;
    events.RootCanvasesBottomFirst(order);
    auto names = [&] {
        std::string s;
        for (Canvas* c : order) s += c->Owner().Name();
        return s;
    };
    EXPECT_EQ(names(), "DACBE");
    size_t before = hs::test::AllocationCount();
    for (int i = 0; i < 3; ++i) events.RootCanvasesBottomFirst(order);
    EXPECT_EQ(hs::test::AllocationCount() - before, 0u);
}
