/*
 * Feeds pointer and key input to the event system of a small canvas and checks which element a
 * raycast hits and which handler calls follow, in which order. Handlers append strings to one
 * global list, so a test can compare the order across several elements; the fixture empties it
 * before each test. Input fed directly is handled at once, while input queued on the world is
 * delivered by the next step. Time passes only when a test steps the world, which is what makes
 * click intervals exact.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Shared by all handlers. Tests clear it midway when they want to compare only what follows.
std::vector<std::string> g_events;

// Records the events it gets as "name.kind" (clicks with their count).
class Recorder : public Component, public PointerHandler {
public:
    std::string name;
    void OnPointerEnter(const PointerEventData&) override { g_events.push_back(name + ".enter"); }
    void OnPointerExit(const PointerEventData&) override { g_events.push_back(name + ".exit"); }
    void OnPointerDown(const PointerEventData&) override { g_events.push_back(name + ".down"); }
    void OnPointerUp(const PointerEventData&) override { g_events.push_back(name + ".up"); }
    void OnPointerClick(const PointerEventData& e) override {
        g_events.push_back(name + ".click" + std::to_string(e.clickCount));
        lastPosition = e.position;
    }
    // The direction is logged as its enumerator's number, so reordering that enum changes the
    // expected strings.
    void OnMove(const MoveEventData& e) override { g_events.push_back(name + ".move" + std::to_string(static_cast<int>(e.direction))); }
    Vec2 lastPosition;
};

// Handles clicks only; everything else goes on to its parents.
class ClickOnly : public Component, public PointerHandler {
public:
    // The other callbacks are not overridden, and that is what lets the event system look further
    // up for them.
    void OnPointerClick(const PointerEventData&) override { g_events.push_back("clickOnly.click"); }
};

// A 540×960 screen, canvas units twice the pixels. Elements are given in pixels here.
class UIEvents : public ::testing::Test {
protected:
    test::TestWorld w;
    SceneObject* canvas = nullptr;
    UIEventSystem* events = nullptr;

    void SetUp() override {
        g_events.clear();
        canvas = &w.Create("Canvas");
        canvas->AddComponent<Canvas>();
        events = &w->System<UIEventSystem>();
    }
    // An image centred at (cx, cy) px of w×h px.
    SceneObject& Element(const std::string& name, SceneObject& parent, Vec2 centre, Vec2 size) {
        auto& o = w.Create(name, &parent);
        auto& r = o.AddComponent<UIRect>();
        // On the canvas: from its lower-left corner; inside an element: from that element's centre.
        bool top = &parent == canvas;
        r.anchorMin = r.anchorMax = top ? Vec2{0, 0} : Vec2{0.5f, 0.5f};
        Vec3 p = parent.GetTransform().Position();
        Vec2 origin = top ? Vec2{0, 0} : Vec2{p.x, p.y};
        // Pixels become canvas units by doubling. On the fixture's canvas, a centre of (100, 100)
        // px gives an anchored position of (200, 200), and a size of 100 px gives a size delta of
        // 200.
        r.anchoredPosition = (centre - origin) * 2.0f;
        r.sizeDelta = size * 2.0f;
        o.AddComponent<Image>();
        // Laid out at once, so children can read this position and raycasts work without stepping
        // the world.
        r.Layout();
        return o;
    }
    // The recorder takes the object's name, so the logged strings match the names given to the
    // elements.
    Recorder& Handler(SceneObject& o) {
        auto& h = o.AddComponent<Recorder>();
        h.name = o.Name();
        return h;
    }
    void Feed(PointerEvent::Kind kind, Vec2 at, int id = 0) { events->Feed({kind, at, id}); }
    // No step lies between the two events, so down and up happen at the same time.
    void Tap(Vec2 at, int id = 0) {
        Feed(PointerEvent::Kind::Down, at, id);
        Feed(PointerEvent::Kind::Up, at, id);
    }
};

// In pixels, the button spans x 170 to 370, the icon 245 to 295 and the overlay 350 to 450. So x =
// 360 lies on both button and overlay, while x = 200 meets the button but not the icon. The
// label's 400 canvas units cover the whole button, yet it is never the hit.
TEST_F(UIEvents, Raycast_FindsTheTopMostTarget) {
    auto& back = Element("back", *canvas, {270, 480}, {540, 960});
    auto& button = Element("button", *canvas, {270, 480}, {200, 200});
    auto& icon = Element("icon", button, {270, 480}, {50, 50});
    auto& label = w.Create("label", &button);
    label.AddComponent<UIRect>().sizeDelta = {400, 400};
    label.AddComponent<TextLabel>();
    auto& overlay = Element("overlay", *canvas, {400, 480}, {100, 100});

    EXPECT_EQ(events->Raycast({270, 480}), &icon);      // child over parent, label lets it through
    EXPECT_EQ(events->Raycast({200, 480}), &button);
    EXPECT_EQ(events->Raycast({360, 480}), &overlay);   // later sibling over earlier
    EXPECT_EQ(events->Raycast({20, 20}), &back);
    EXPECT_EQ(events->Raycast({-5, 20}), nullptr);

    icon.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(events->Raycast({270, 480}), &button);
    // Deactivating the button takes its whole subtree out of the raycast.
    button.SetActive(false);
    EXPECT_EQ(events->Raycast({270, 480}), &back);
}

// With equal sort orders the canvas later in the hierarchy is in front. The raised order counts on
// the very next raycast, with no step between.
TEST_F(UIEvents, Raycast_HigherSortOrderCanvasWinsOverHierarchyOrder) {
    auto& popupCanvas = w.Create("Popup");
    auto& c = popupCanvas.AddComponent<Canvas>();
    auto& popup = Element("popup", popupCanvas, {270, 480}, {100, 100});
    auto& later = w.Create("Later");
    later.AddComponent<Canvas>();
    auto& below = Element("below", later, {270, 480}, {100, 100});
    EXPECT_EQ(events->Raycast({270, 480}), &below);
    c.sortOrder = 5;
    EXPECT_EQ(events->Raycast({270, 480}), &popup);
}

// The nested canvas asks for -10, but that does not put it behind its siblings: only its place
// under the root counts. The badge spans x 220 to 320 and the cover 245 to 295, so x = 300 reaches
// the badge alone.
TEST_F(UIEvents, Raycast_ANestedCanvasIsHitInItsRootsOrder) {
    auto& inner = w.Create("Inner", canvas);
    inner.AddComponent<UIRect>().SetAnchors({0, 0}, {1, 1});
    inner.AddComponent<Canvas>().sortOrder = -10;
    auto& badge = Element("badge", inner, {270, 480}, {100, 100});
    auto& cover = Element("cover", *canvas, {270, 480}, {50, 50});
    EXPECT_EQ(events->Raycast({300, 500}), &badge);
    EXPECT_EQ(events->Raycast({270, 480}), &cover);  // a later sibling of the nested canvas
}

// Here hitsPage tells whether the button inside the group is expected as the hit; otherwise the
// ray must reach the backdrop behind the page.
struct GroupCase {
    const char* name;
    float alpha;
    bool blocks;
    bool hitsPage;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// UIEvents is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class CanvasGroupRaycast : public UIEvents, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CanvasGroupRaycast, PassesOverHiddenOrNonBlockingGroups) {
    auto& back = Element("back", *canvas, {270, 480}, {540, 960});
    auto& page = w.Create("page", canvas);
    page.AddComponent<UIRect>().SetAnchors({0, 0}, {1, 1});
    auto& group = page.AddComponent<CanvasGroup>();
    group.alpha = GetParam().alpha;
    group.blocksRaycasts = GetParam().blocks;
    auto& button = Element("button", page, {270, 480}, {100, 100});
    EXPECT_EQ(events->Raycast({270, 480}), GetParam().hitsPage ? &button : &back);
}

// An alpha of zero lets the ray through even though the group blocks raycasts, while half alpha
// still stops it.
INSTANTIATE_TEST_SUITE_P(Table, CanvasGroupRaycast,
                         ::testing::Values(GroupCase{"Visible", 1, true, true},
                                           GroupCase{"HalfFaded", 0.5f, true, true},
                                           GroupCase{"FullyFaded", 0, true, false},
                                           GroupCase{"NotBlocking", 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first event over an element also produces its enter, before the down. The second part logs
// no enter for a, because the first tap left the pointer over it.
TEST_F(UIEvents, Click_IsDeliveredOnceForDownAndUpOnTheSameElement) {
    auto& a = Element("a", *canvas, {100, 100}, {100, 100});
    auto& b = Element("b", *canvas, {400, 100}, {100, 100});
    auto& ha = Handler(a);
    Handler(b);
    Tap({110, 90});
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.down", "a.up", "a.click1"}));
    EXPECT_EQ(ha.lastPosition, (Vec2{110, 90}));

    g_events.clear();
    w.Run(1);
    Feed(PointerEvent::Kind::Down, {100, 100});
    Feed(PointerEvent::Kind::Move, {400, 100});
    Feed(PointerEvent::Kind::Up, {400, 100});
    // Released over another element: the pressed one gets its up, nobody a click.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.down", "a.exit", "b.enter", "a.up"}));
}

// Both events are queued before a single step and must be handled in order within it. The second
// step shows that the queue was emptied and nothing is delivered twice.
TEST_F(UIEvents, Click_FromQueuedInputArrivesOnceInTheFrame) {
    Handler(Element("a", *canvas, {100, 100}, {100, 100}));
    w->GetInput().QueuePointer({PointerEvent::Kind::Down, {100, 100}, 0});
    w->GetInput().QueuePointer({PointerEvent::Kind::Up, {100, 100}, 0});
    w.Step();
    w.Step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.down", "a.up", "a.click1"}));
}

// Gaps of 0.1 s continue a run and 0.35 s breaks it. Clicking b also ends the run on a, so the
// last click on a counts as 1 although it comes only 0.2 s after the previous one there.
TEST_F(UIEvents, ClickCount_CountsQuickClicksOnTheSameElement) {
    auto& a = Element("a", *canvas, {100, 100}, {100, 100});
    auto& b = Element("b", *canvas, {400, 100}, {100, 100});
    Handler(a);
    Handler(b);
    auto clicks = [] {
        std::vector<std::string> r;
        for (auto& e : g_events)
            if (e.find(".click") != std::string::npos) r.push_back(e);
        return r;
    };
    Tap({100, 100});
    w.Step(0.1f);
    Tap({100, 100});
    w.Step(0.1f);
    Tap({100, 100});
    w.Step(0.35f);  // too slow: a new run
    Tap({100, 100});
    w.Step(0.1f);
    Tap({400, 100});  // another element
    w.Step(0.1f);
    Tap({100, 100});
    EXPECT_EQ(clicks(), (std::vector<std::string>{"a.click1", "a.click2", "a.click3", "a.click1", "b.click1", "a.click1"}));

    // Unscaled: stopped game time does not stretch the interval.
    g_events.clear();
    // With game time stopped, the 0.5 s step must still end the old run, giving 1, and the 0.1 s
    // step must still continue the new one, giving 2.
    w->SetTimeScale(0);
    w.Step(0.5f);
    Tap({100, 100});
    w.Step(0.1f);
    Tap({100, 100});
    EXPECT_EQ(clicks(), (std::vector<std::string>{"a.click1", "a.click2"}));
}

// The search for a handler runs separately for each kind of event, so one tap can be split between
// an element and its parent.
TEST_F(UIEvents, Events_BubbleToTheNearestParentThatHandlesThem) {
    auto& card = Element("card", *canvas, {270, 480}, {200, 200});
    auto& picture = Element("picture", card, {270, 480}, {100, 100});
    Handler(card);
    picture.AddComponent<ClickOnly>();
    Tap({270, 480});
    // The picture handles clicks itself; the rest goes on to the card.
    EXPECT_EQ(g_events, (std::vector<std::string>{"card.enter", "card.down", "card.up", "clickOnly.click"}));
}

// Hover and press are kept per pointer id: pointer 2 entering b causes no exit on a, and releasing
// it leaves the press on a intact. Selection follows the down events, so the later click on a does
// not take it back from b.
TEST_F(UIEvents, PointersAreTrackedByIdAndTheSelectedElementGetsMoves) {
    auto& a = Element("a", *canvas, {100, 100}, {100, 100});
    auto& b = Element("b", *canvas, {400, 100}, {100, 100});
    Handler(a);
    Handler(b);
    Feed(PointerEvent::Kind::Down, {100, 100}, 1);
    Feed(PointerEvent::Kind::Down, {400, 100}, 2);
    Feed(PointerEvent::Kind::Up, {400, 100}, 2);
    Feed(PointerEvent::Kind::Up, {100, 100}, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.down", "b.enter", "b.down", "b.up", "b.click1", "a.up", "a.click1"}));
    EXPECT_EQ(events->Selected(), &b);  // the last one pressed

    g_events.clear();
    w->GetInput().QueueKey(Key::Right, true);
    w.Step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.move3"}));
}

// A lone up logs nothing, not even an enter. Once the pressed element is inactive, it gets neither
// up, click nor exit.
TEST_F(UIEvents, AnUpWithoutADownAndAnInactiveElementDeliverNothing) {
    auto& a = Element("a", *canvas, {100, 100}, {100, 100});
    Handler(a);
    Feed(PointerEvent::Kind::Up, {100, 100});
    EXPECT_TRUE(g_events.empty());
    Feed(PointerEvent::Kind::Down, {100, 100});
    a.SetActive(false);
    Feed(PointerEvent::Kind::Up, {100, 100});
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.enter", "a.down"}));
}

TEST_F(UIEvents, AHandlerThatThrowsIsLoggedAndTheNextEventStillArrives) {
    struct Thrower : Component, PointerHandler {
        void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("broken button"); }
    };
    auto& a = Element("a", *canvas, {100, 100}, {100, 100});
    // Thrower and recorder sit on the same object, so the exception comes up while that object is
    // handling the down. The click that ends the tap must still reach the recorder.
    a.AddComponent<Thrower>();
    Handler(a);
    LogCapture log;
    Tap({100, 100});
    EXPECT_TRUE(log.Contains("broken button"));
    EXPECT_EQ(g_events.back(), "a.click1");
}

} // namespace
