/*
 * Checks how GameManager handles outcomes, reloads and the social service, in a small level built
 * from code. ResultScenes makes the same five objects on every load, so a reload starts again from
 * known values. The tests set the controller's public flags directly, step frames of 0.125 s, and
 * read the result from object activity, page state and recorded events. Services are looked up by
 * world and outlive a reload, while the controller does not, so gm() has to be called again after
 * each one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/Social.h"
#include "game/core/GameManager.h"
#include "game/ui/UIPage.h"
#include "support/TestWorld.h"
#include "support/Scratch.h"

using namespace hs;

namespace {

// Carries nothing: Build ignores it, so every scene name gives the same level.
struct CodeBlueprint : SceneBlueprint {};

// The level controller with its two result pages (inactive, as a level ships them) and the
// celebration object (active in the data), built from code so that reloads run without files.
class ResultScenes : public SceneSource {
public:
    std::shared_ptr<const SceneBlueprint> Prepare(const std::string&) override {
        return std::make_shared<CodeBlueprint>();
    }
    void Build(World& world, const SceneBlueprint&) override {
        // Stays open until Build returns, so the objects are created, wired together and added as
        // roots within one construction scope.
        World::Construction pass(world);
        SceneObject& gameUI = world.CreateObject("GameUI");
        SceneObject& failed = world.CreateObject("PageFailed");
        SceneObject& succeeded = world.CreateObject("PageSucceeded");
        SceneObject& fireworks = world.CreateObject("Fireworks");
        SceneObject& gm = world.CreateObject("GameManager");
        // A delay of 0.25 s is two of this fixture's frames, and the waits in the tests count on
        // that.
        failed.AddComponent<UIPage>().delayIn = 0.25f;
        succeeded.AddComponent<UIPage>().delayIn = 0.25f;
        failed.SetActive(false);
        succeeded.SetActive(false);
        auto& m = gm.AddComponent<GameManager>();
        m.pageFailed = failed.GetComponent<UIPage>();
        m.pageSucceeded = succeeded.GetComponent<UIPage>();
        m.fireworks = &fireworks;
        m.gameUI = &gameUI;
        for (SceneObject* o : {&gameUI, &failed, &succeeded, &fireworks, &gm}) pass.AddRoot(*o);
    }
};

class GameManagerResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source has to be in place before the load, which asks it for the scene.
        w->SetSceneSource(std::make_unique<ResultScenes>());
        ASSERT_TRUE(w->LoadSceneNow("Level"));
    }
    GameManager& gm() { return *GameManager::_instance; }
    UIPage& Page(const char* name) { return *w.Get(name).GetComponent<UIPage>(); }
    std::vector<std::string> Reported() {
        std::vector<std::string> r;
        for (const auto& e : Analytics::Of(w.world()).Events()) r.push_back(std::string(Analytics::StatusName(e.status)) + " " + e.progression);
        return r;
    }
    // 0.125 has an exact binary form, so adding up frames brings no rounding error: two frames
    // make exactly 0.25 s.
    void Frames(int n) { w.Step(0.125f, n); }

    test::TestWorld w{WorldSettings{.analyticsPath = (test::ScratchDir("results") / "analytics.jsonl").string()}};
};

TEST_F(GameManagerResultsTest, Creation_HidesTheCelebrationAndInitialisesAnalyticsBeforeTheFirstFrame) {
    // Build leaves this object active, so finding it inactive before any frame has run shows that
    // the load itself hid it.
    EXPECT_FALSE(w.Get("Fireworks").ActiveSelf());
    EXPECT_FALSE(Analytics::Of(w.world()).IsInitialized());
    Frames(1);
    EXPECT_TRUE(Analytics::Of(w.world()).IsInitialized());
    Frames(4);
    EXPECT_TRUE(Reported().empty());
    EXPECT_FALSE(gm().isGameOver);
}

// The first pair of flags is what the test sets on the controller, the second pair which pages
// must open. The fireworks are expected to follow successPage.
struct OutcomeCase {
    const char* name;
    bool failed, succeeded;
    bool failPage, successPage;
    std::vector<std::string> reported;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class Outcome : public GameManagerResultsTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, OpensItsPageOnceAndReportsOnce) {
    const OutcomeCase& c = GetParam();
    Frames(1);
    // Both flags are set between two frames, so the controller meets them in the same step; the
    // BothOnOneFrame case depends on this.
    gm().isGameFailed = c.failed;
    gm().isGameSucceeded = c.succeeded;
    Frames(1);
    EXPECT_TRUE(gm().isGameOver);
    EXPECT_EQ(w.Get("PageFailed").ActiveSelf(), c.failPage);
    EXPECT_EQ(w.Get("PageSucceeded").ActiveSelf(), c.successPage);
    EXPECT_EQ(w.Get("Fireworks").ActiveSelf(), c.successPage);
    // Two frames cover the 0.25 s delay, after which an opened page must report its state as true.
    Frames(2);
    EXPECT_EQ(Page("PageFailed").State(), c.failPage);
    EXPECT_EQ(Page("PageSucceeded").State(), c.successPage);

    // The other outcome on a later frame changes nothing.
    gm().isGameFailed = gm().isGameSucceeded = true;
    // Both flags are now up, so a controller still processing outcomes would open the other page
    // or report again during these frames.
    Frames(4);
    EXPECT_EQ(w.Get("PageFailed").ActiveSelf(), c.failPage);
    EXPECT_EQ(w.Get("PageSucceeded").ActiveSelf(), c.successPage);
    EXPECT_EQ(Reported(), c.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Results, Outcome,
    ::testing::Values(OutcomeCase{"Caught", true, false, true, false, {"fail CPILevel"}},
                      OutcomeCase{"Escaped", false, true, false, true, {"complete CPILevel"}},
                      OutcomeCase{"BothOnOneFrame", true, true, true, true, {"fail CPILevel", "complete CPILevel"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerResultsTest, Reload_StartsAFreshLevelThatReportsAgain) {
    gm().isGameFailed = true;
    Frames(2);
    gm().BtnRestart();
    // The restart takes effect within this frame; from here gm() is the controller of the new
    // level.
    Frames(1);
    EXPECT_FALSE(w.Get("PageFailed").ActiveSelf());
    EXPECT_FALSE(gm().isGameOver);
    gm().isGameSucceeded = true;
    Frames(1);
    // The first level's event is still listed, because the analytics belong to the world and not
    // to the level.
    EXPECT_EQ(Reported(), (std::vector<std::string>{"fail CPILevel", "complete CPILevel"}));
}

// R reloads from every state of the level, the result pages included, where the outcome
// processing has already stopped.
struct ReloadCase {
    const char* name;
    // Brings a running controller into the state from which R is pressed.
    std::function<void(GameManager&)> reach;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadFrom : public GameManagerResultsTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadFrom, RKey_ReloadsALevelWithEveryDefaultBack) {
    Frames(1);
    GetParam().reach(gm());
    // Gives the controller time to act on the state just set, so that the outcome cases press R
    // with their page already open.
    Frames(2);
    const uint64_t loads = w->SceneLoadCount();
    Ref<GameManager> before = GameManager::_instance;
    w.Tap(Key::R);
    EXPECT_EQ(w->SceneLoadCount(), loads + 1);
    EXPECT_FALSE(before);
    ASSERT_TRUE(GameManager::_instance);
    EXPECT_EQ(gm().currentSceneIndex, 1);
    EXPECT_FALSE(gm().isGameStart || gm().isGameFailed || gm().isGameSucceeded || gm().isGameOver || gm().correctHide);
    // GameUI and Fireworks are built active, so they pass only if the new level turned them off
    // itself.
    for (const char* o : {"GameUI", "PageFailed", "PageSucceeded", "Fireworks"}) EXPECT_FALSE(w.Get(o).ActiveSelf()) << o;
}

INSTANTIATE_TEST_SUITE_P(
    Level, ReloadFrom,
    ::testing::Values(ReloadCase{"Ready", [](GameManager&) {}},
                      ReloadCase{"Playing", [](GameManager& m) { m.BtnStart(); }},
                      ReloadCase{"HidePhase",
                                 [](GameManager& m) {
                                     m.BtnStart();
                                     // Stage 2 and the raised flag both differ from the defaults,
                                     // so either would be noticed if it survived the reload.
                                     m.currentSceneIndex = 2;
                                     m.correctHide = true;
                                     m.gameUI->SetActive(true);
                                 }},
                      ReloadCase{"FailurePage", [](GameManager& m) { m.isGameFailed = true; }},
                      ReloadCase{"SuccessPage", [](GameManager& m) { m.isGameSucceeded = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerResultsTest, Social_StartsOnceThenReportsActivationOnEveryLevel) {
    Social& social = Social::Of(w.world());
    EXPECT_FALSE(social.IsInitialized());
    Frames(2);
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(social.ActivationCount(), 1);  // from the completion callback
    gm().BtnNext();
    Frames(1);
    EXPECT_EQ(social.ActivationCount(), 2);  // already initialised when the new level is made
}

TEST(GameManagerSocialTest, FailedInitialisation_IsOneLogLine) {
    std::vector<std::string> lines;
    // The sink writes into a local vector. It is taken out before the first ASSERT below, which
    // could otherwise leave the test early with the sink pointing at a dead object.
    Log::SetSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    {
        // The inner block ends the world while the sink is still set, so lines logged during
        // teardown count towards the one allowed.
        test::TestWorld w;
        // Has to come before the first step, since the service is initialised as frames run.
        Social::Of(w.world()).SetInitialisationFails(true);
        w.Create("GameManager").AddComponent<GameManager>();
        w.Step(0.125f, 3);
        EXPECT_EQ(Social::Of(w.world()).ActivationCount(), 0);
    }
    Log::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("social"), std::string::npos) << lines[0];
}

TEST_F(GameManagerResultsTest, HiddenGame_StandsStillAndResumesWithoutAJump) {
    Social& social = Social::Of(w.world());
    Frames(2);
    // Across a reload: the service keeps the callbacks of the first level's controller.
    gm().BtnRestart();
    Frames(1);
    gm().isGameFailed = true;
    social.SetGameShown(false);
    EXPECT_EQ(w->GetTime().timeScale, 0);
    const float before = w->GetTime().time;
    // Twenty frames would be 2.5 s of game time, ten times the page's delay, if the clock were
    // running.
    Frames(20);
    EXPECT_EQ(w->GetTime().time, before);
    EXPECT_FALSE(Page("PageFailed").State());  // its delay is held as well
    social.SetGameShown(true);
    EXPECT_EQ(w->GetTime().timeScale, 1);
    Frames(1);
    // Time moves on by one frame only; the 2.5 s spent hidden are not made up.
    EXPECT_FLOAT_EQ(w->GetTime().time - before, 0.125f);
    // With the frame above, this makes 0.375 s since the game was shown, enough for the 0.25 s
    // delay.
    Frames(2);
    EXPECT_TRUE(Page("PageFailed").State());
}

} // namespace
