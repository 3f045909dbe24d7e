/*
 * Checks the canvas root: how it turns world points into canvas positions, which instance it
 * publishes, and which page it opens at the start. The fixture supplies a camera and a canvas of
 * known size, and points are made from viewport coordinates so that the expected positions follow
 * from simple fractions.
 */
#include <gtest/gtest.h>

#include "game/ui/UIPage.h"
#include "UiFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

struct ViewCase {
    const char* name;
    float vx, vy;
    Vec2 expected;
};

TEST(UIGame, WorldToCanvas_MapsTheViewOntoTheCanvasFromItsCentre) {
    UiFixture f;
    const ViewCase cases[] = {
        {"centre", 0.5f, 0.5f, {0, 0}},
        {"top right", 1, 1, {UiFixture::kW / 2, UiFixture::kH / 2}},
        {"bottom left", 0, 0, {-UiFixture::kW / 2, -UiFixture::kH / 2}},
        {"quarter", 0.25f, 0.75f, {-UiFixture::kW / 4, UiFixture::kH / 4}},
    };
    for (const ViewCase& c : cases) {
        // The canvas has its origin at the centre, so half its size is taken off each scaled
        // coordinate. For the quarter case x is W/4 - W/2 = -W/4 and y is 3H/4 - H/2 = H/4.
        SCOPED_TRACE(c.name);
        ExpectVec2(UIGame::instance->WorldToCanvas(f.ViewPoint(c.vx, c.vy)), c.expected);
    }
}

TEST(UIGame, WorldToCanvas_IgnoresDepthAndTakesPointsBehindTheCameraAsProjected) {
    UiFixture f;
    // Same viewport point at another distance: same canvas position.
    Vec3 far = f.cam->ViewportToWorldPoint(Vec3{1, 1, 40});
    ExpectVec2(f.game->WorldToCanvas(far), {UiFixture::kW / 2, UiFixture::kH / 2});
    // Behind the camera the projection mirrors the point; it is used as it comes.
    Vec3 behind = f.cam->GetTransform().Position() + Vec3{1, 1, -5};
    Vec3 vp = f.cam->WorldToViewportPoint(behind);
    ExpectVec2(f.game->WorldToCanvas(behind),
               {vp.x * UiFixture::kW - UiFixture::kW / 2, vp.y * UiFixture::kH - UiFixture::kH / 2});
}

TEST(UIGame, Instance_IsTheLastCanvasRootCreated) {
    UiFixture f;
    EXPECT_EQ(UIGame::instance.Get(), f.game);
    UIGame& second = f.w.Create("Canvas 2").AddComponent<UIGame>();
    // The instance changes as soon as the component is added, with no frame in between.
    EXPECT_EQ(UIGame::instance.Get(), &second);
}

TEST(UIGame, FirstFrame_OpensTheMenuPage) {
    UiFixture f;
    UIPage& menu = f.w.Create("Menu", f.canvas).AddComponent<UIPage>();
    UIPage& other = f.w.Create("Options", f.canvas).AddComponent<UIPage>();
    int opened = 0, otherOpened = 0;
    menu.onIn.AddListener([&] { ++opened; });
    other.onIn.AddListener([&] { ++otherOpened; });
    // The pages are assigned before the first step, because the menu is opened only once, at the
    // start.
    f.game->pageMenu = &menu;
    f.game->pageOptions = &other;
    f.w.Step(0.1f, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(menu.State());
    EXPECT_EQ(otherOpened, 0);
}

TEST(UIGame, FirstFrame_WithoutAMenuPageOpensNothing) {
    UiFixture f;
    f.w.Step(0.1f, 2);  // no page: nothing to open, and no hook error
    EXPECT_FALSE(f.game->pageMenu);
}

} // namespace
