/*
 * Checks the arithmetic that turns anchors, pivots and size deltas into screen pixels, how a
 * canvas picks its scale, and when it lays its tree out again. Two parameterised tables cover
 * single rects and canvas scaling; the remaining tests cover nesting, transforms moved from
 * outside and the count of layout passes. Values written straight into fields are followed by an
 * explicit layout call or a step before results are read.
 */
#include <gtest/gtest.h>

#include "engine/platform/Display.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// A 540×960 screen showing a 1080×1920 canvas: one canvas unit is half a pixel.
struct LayoutCase {
    // The name becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedPixels;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each case sets all five inputs itself, so none leans on a default of the rect.
TEST_P(RectLayout, PlacesTheRectOnTheScreen) {
    test::TestWorld w;
    auto& canvasObject = w.Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& o = w.Create("Element", &canvasObject);
    auto& r = o.AddComponent<UIRect>();
    const LayoutCase& c = GetParam();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeDelta = c.sizeDelta;
    r.Layout();
    Rect got = r.ScreenRect();
    EXPECT_NEAR(got.x, c.expectedPixels.x, 1e-3f);
    EXPECT_NEAR(got.y, c.expectedPixels.y, 1e-3f);
    EXPECT_NEAR(got.width, c.expectedPixels.width, 1e-3f);
    EXPECT_NEAR(got.height, c.expectedPixels.height, 1e-3f);
}

// The size is the anchor span plus the size delta, and the pivot is the point placed at anchor
// plus anchored position. CentredMoved: (540, 960) + (100, -200) = (640, 760), minus half the size
// gives (540, 710), halved to (270, 355) px. StretchedWithInset: 1080 - 40 = 1040 units, or 520
// px, leaving 10 px on each side. TopBarStretchedAcross: its top edge sits at 1920, so its bottom
// is 1720 units, or 860 px.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayout,
    ::testing::Values(
        LayoutCase{"CentredFixedSize", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455, 100, 50}},
        LayoutCase{"CentredMoved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -200}, {200, 100}, {270, 355, 100, 50}},
        LayoutCase{"StretchedWithInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {10, 10, 520, 940}},
        LayoutCase{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {5, 10, 50, 25}},
        LayoutCase{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {485, 905, 50, 50}},
        LayoutCase{"TopBarStretchedAcross", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}, {0, 860, 540, 100}},
        LayoutCase{"PivotAtRightEdge", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {200, 100}, {170, 455, 100, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

// A match of 0 follows the width and 1 the height. The mode comes last with a default, so only the
// shorter-side rows name it.
struct ScaleCase {
    const char* name;
    int width, height;
    float match;
    float expectedScale;
    CanvasScaleMode mode = CanvasScaleMode::MatchWidthOrHeight;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FitsTheReferenceResolutionToTheScreen) {
    test::TestWorld w;
    w->System<Display>().SetSize(GetParam().width, GetParam().height);
    auto& o = w.Create("Canvas");
    auto& rootRect = o.AddComponent<UIRect>();
    auto& canvas = o.AddComponent<Canvas>();
    canvas.matchWidthOrHeight = GetParam().match;
    canvas.scaleMode = GetParam().mode;
    // The fields were set directly, so the layout is run here before the scale is read.
    canvas.UpdateLayout();
    EXPECT_NEAR(canvas.ScaleFactor(), GetParam().expectedScale, 1e-4f);
    // The root rect's size delta is the canvas in canvas units, as code laying out over it expects.
    EXPECT_NEAR(rootRect.sizeDelta.x * GetParam().expectedScale, GetParam().width, 1e-2f);
    // For the square screen matched to its height, 1080 / 0.5625 makes the canvas 1920 units on
    // both sides.
    EXPECT_NEAR(rootRect.sizeDelta.y * GetParam().expectedScale, GetParam().height, 1e-2f);
}

// On a 1080×1080 screen the width ratio is 1 and the height ratio 1080 / 1920 = 0.5625. Blending
// halfway in log space gives the square root of their product, 0.75, where a plain average would
// give 0.78125. In shorter-side mode a wide 1280×720 window uses 720 / 1080, though matching its
// width would give 1280 / 1080.
INSTANTIATE_TEST_SUITE_P(Table, CanvasScale,
                         ::testing::Values(ScaleCase{"HalfSizePhone", 540, 960, 0, 0.5f},
                                           ScaleCase{"SquareMatchWidth", 1080, 1080, 0, 1.0f},
                                           ScaleCase{"SquareMatchHeight", 1080, 1080, 1, 0.5625f},
                                           ScaleCase{"SquareBlendedInLogSpace", 1080, 1080, 0.5f, 0.75f},
                                           // The match plays no part: the shorter sides meet.
                                           ScaleCase{"ShorterSideTallPhone", 540, 1170, 1, 0.5f, CanvasScaleMode::ShorterSide},
                                           ScaleCase{"ShorterSideWideWindow", 1280, 720, 0, 720.0f / 1080, CanvasScaleMode::ShorterSide},
                                           ScaleCase{"ShorterSideSquare", 720, 720, 0, 720.0f / 1080, CanvasScaleMode::ShorterSide}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIRect, ScreenPointToLocalPoint_FollowsNestingScaleAndPivot) {
    test::TestWorld w;
    auto& canvasObject = w.Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& panelObject = w.Create("Panel", &canvasObject);
    auto& panel = panelObject.AddComponent<UIRect>();
    panel.SetSizeDelta({400, 400});
    auto& itemObject = w.Create("Item", &panelObject);
    auto& item = itemObject.AddComponent<UIRect>();
    item.SetAnchors({1, 0}, {1, 0});  // the panel's lower-right corner
    item.SetSizeDelta({100, 100});
    // Panel spans canvas units 340..740 × 760..1160; the item is centred on (740, 760).
    Rect r = item.ScreenRect();
    EXPECT_NEAR(r.x, 345, 1e-3f);
    EXPECT_NEAR(r.y, 355, 1e-3f);
    // The item's centre (740, 760) is (370, 380) px, so that point maps to zero. Ten pixels higher
    // is 20 units, as local points are in canvas units measured from the pivot.
    EXPECT_NEAR(item.ScreenPointToLocalPoint({370, 380}).x, 0, 1e-3f);
    EXPECT_NEAR(item.ScreenPointToLocalPoint({375, 390}).y, 20, 1e-3f);

    // A punch of the panel's scale scales everything below it about the panel's pivot.
    panelObject.GetTransform().SetLocalScale({2, 2, 1});
    Vec2 local = panel.ScreenPointToLocalPoint({270 + 50, 480});
    EXPECT_NEAR(local.x, 50, 1e-3f);  // 50 px right of centre: 100 canvas units, halved by the scale
    // The item's offset from the panel's centre doubles from (200, -200) to (400, -400) units, so
    // its centre moves to (940, 560), or (470, 280) px. It now spans 420 to 520 px across, which
    // leaves its old centre outside.
    EXPECT_TRUE(item.ContainsScreenPoint({470, 280}));
    EXPECT_FALSE(item.ContainsScreenPoint({370, 380}));
}

// Position flows both ways: setting the anchored position moves the transform, and moving the
// transform is read back as a new anchored position. With the default centred anchors both hold
// the same numbers.
TEST(UIRect, MovingTheTransformMovesTheAnchoredPosition) {
    test::TestWorld w;
    auto& canvasObject = w.Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& o = w.Create("Ripple", &canvasObject);
    auto& r = o.AddComponent<UIRect>();
    r.SetAnchoredPosition({30, 40});
    EXPECT_EQ(o.GetTransform().LocalPosition().x, 30);
    o.GetTransform().SetLocalPosition({-5, 12, 0});
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{-5, 12}));
    // A later layout keeps the moved place instead of snapping back.
    w.Step();
    EXPECT_EQ(o.GetTransform().LocalPosition().x, -5);
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{-5, 12}));
}

} // namespace

// Steady frames lay nothing out; each change a layout depends on lays the tree out once, and
// its result shows.
TEST(CanvasLayout, RunsOnlyAfterSomethingItDependsOnChanged) {
    test::TestWorld w;
    w->System<Display>().SetSize(540, 960);
    auto& canvasObject = w.Create("Canvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    // Reference and screen sizes are equal, so units are pixels until the screen is resized. The
    // panel is inset by 20 on each side, which puts its upper-right corner at (520, 940).
    canvas.referenceResolution = {540, 960};
    auto& panel = w.Create("Panel", &canvasObject);
    auto& panelRect = panel.AddComponent<UIRect>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {-40, -40};
    auto& item = w.Create("Item", &panel);
    auto& itemRect = item.AddComponent<UIRect>();
    itemRect.anchorMin = itemRect.anchorMax = itemRect.pivot = {1, 1};
    itemRect.sizeDelta = {100, 100};
    // The rect is read afresh on each call. Anchor and pivot are both (1, 1), so this corner shows
    // directly where the parent's corner is.
    auto topRight = [&] {
        Rect r = itemRect.ScreenRect();
        return Vec2{r.x + r.width, r.y + r.height};
    };
    w.Step();
    EXPECT_NEAR(topRight().x, 520, 1e-3f);
    EXPECT_NEAR(topRight().y, 940, 1e-3f);

    // Taken after the first step, so the initial layout is not counted. Later checks add to this
    // baseline, one for each change.
    uint64_t passes = canvas.LayoutPasses();
    w.Step(1.0f / 60.0f, 10);
    EXPECT_EQ(canvas.LayoutPasses(), passes) << "nothing changed";

    w->System<Display>().SetSize(1080, 1920);
    // Several frames are run after each change, so a layout repeated every frame would push the
    // count past one.
    w.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(canvas.LayoutPasses(), passes + 1) << "the screen";
    // The doubled screen doubles the scale, so 520 becomes 1040.
    EXPECT_NEAR(topRight().x, 1040, 1e-2f);

    item.GetTransform().SetParent(&canvasObject.GetTransform(), false);
    w.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(canvas.LayoutPasses(), passes + 2) << "a re-parenting";
    EXPECT_NEAR(topRight().x, 1080, 1e-2f) << "in the corner of the canvas, not of the inset panel";

    auto& late = w.Create("Late", &canvasObject);
    // Deactivated before the rect is added, so the rect is never live until it is switched on
    // below.
    late.SetActive(false);
    auto& lateRect = late.AddComponent<UIRect>();
    lateRect.anchorMin = lateRect.anchorMax = lateRect.pivot = {0, 0};
    lateRect.sizeDelta = {10, 10};
    w.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(canvas.LayoutPasses(), passes + 2) << "an inactive rect changes no layout";
    late.SetActive(true);
    w.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(canvas.LayoutPasses(), passes + 3) << "a rect going live";
    EXPECT_NEAR(lateRect.ScreenRect().x, 0, 1e-2f);
}
