/*
 * Plays Level1 without a window, a scripted bot making the card choices, and checks how each run
 * ends. Playthrough holds one world and one bot; tests advance it by Frame or PlayOut, then
 * compare the bot's log lines with the state of the scene objects and the game manager. The
 * manager and the event centre are reached through static members, so the tests keep one
 * Playthrough alive at a time. The last tests go through app::RunHeadless instead and judge it by
 * its status, its two output streams and its hooks.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/Bot.h"
#include "app/HeadlessRun.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/Slider.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/HidePosition.h"

using namespace hs;
using app::BotChoice;

namespace {

// The shipped level, loaded headless and played by the bot.
class Playthrough {
public:
    // The load result is kept in `loaded` because gtest's ASSERT macros cannot be used in a
    // constructor; a test asserts it before it looks at the level. A plan may be shorter than the
    // level: {Right} alone is expected to give a right tap at each of the three stages.
    explicit Playthrough(std::vector<BotChoice> plan, uint64_t seed = 1)
        : world(WorldSettings{.dataDir = HS_TEST_DATA_DIR, .seed = seed}) {
        SceneLoader::Install(world);
        loaded = world.LoadSceneNow("Level1");
        bot = std::make_unique<app::Bot>(world, std::move(plan));
    }
    // The bot gets a turn on both sides of the step. The step is fixed at 1/60 s, which is what
    // lets the tests write waits as frame counts: 60 * 60 frames are one minute of play.
    void Frame() {
        bot->BeforeFrame();
        world.Step(1.0f / 60.0f);
        bot->AfterFrame();
    }
    // Plays until the outcome (or the time runs out), then `after` seconds more.
    void PlayOut(float after = 1.5f, float limit = 120) {
        // With the default limit this gives up after 120 * 60 = 7200 frames. Running out of time
        // raises no failure here; the outcome just stays empty, so the caller has to check it.
        int n = 0;
        while (bot->Outcome().empty() && n++ < limit * 60) Frame();
        // These frames run even after a timeout. They let what follows the outcome play on before
        // a test looks at positions and animation states; 1.5 s is 90 frames.
        for (int i = 0; i < after * 60; ++i) Frame();
    }
    // Throws on an unknown path, which gtest reports as a failure of the test, so callers need no
    // null check. The object belongs to the loaded scene: look it up again after a reload instead
    // of keeping the reference.
    SceneObject& Get(const std::string& path) {
        SceneObject* o = world.Find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    // Reads the static instance at each call, so after a reload it gives the new level's manager,
    // where a stored reference would still mean the old one.
    GameManager& gm() { return *GameManager::_instance; }

    // Declared before the bot so that it is destroyed after it: the bot was built on this world.
    World world;
    bool loaded = false;
    std::unique_ptr<app::Bot> bot;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

// RightThen(3, Wrong) gives {Right, Right, Wrong} and RightThen(1, Wrong) just {Wrong}. The stage
// must be at least 1, since 0 would turn into a huge vector size.
std::vector<BotChoice> RightThen(int stage, BotChoice last) {
    std::vector<BotChoice> plan(static_cast<size_t>(stage - 1), BotChoice::Right);
    plan.push_back(last);
    return plan;
}

TEST(Playthrough, RightCardAtEveryStage_Escapes) {
    Playthrough p({BotChoice::Right});
    ASSERT_TRUE(p.loaded);
    Transform& car = p.Get("Vehicle").GetTransform();
    // Copied as a number before play starts, because `car` is a live reference whose position
    // changes with the drive.
    float parkedX = car.Position().x;
    p.PlayOut(1.0f);
    ASSERT_EQ(p.bot->Outcome(), "escaped") << Joined(p.bot->Lines());
    EXPECT_TRUE(p.gm().isGameSucceeded);
    EXPECT_FALSE(p.gm().isGameFailed);
    // The stages count from 1 to 3, so 4 means the last one has been passed.
    EXPECT_EQ(p.gm().currentSceneIndex, 4);
    EXPECT_EQ(CountContaining(p.bot->Lines(), "the seeker walks past"), 3u);
    EXPECT_EQ(CountContaining(p.bot->Lines(), "(right)"), 3u);
    EXPECT_FALSE(p.Get("Runner").ActiveSelf());
    EXPECT_GT(car.Position().x, parkedX + 3);  // driving off along +X
}

class WrongCardAtStage : public ::testing::TestWithParam<int> {};

TEST_P(WrongCardAtStage, IsFoundWalkedUpToAndCaughtAtTheStagesCaughtPlace) {
    const int k = GetParam();
    Playthrough p(RightThen(k, BotChoice::Wrong));
    ASSERT_TRUE(p.loaded);
    p.PlayOut();
    const auto& lines = p.bot->Lines();
    ASSERT_EQ(p.bot->Outcome(), "caught") << Joined(lines);
    EXPECT_TRUE(p.gm().isGameFailed);
    EXPECT_EQ(p.gm().currentSceneIndex, k);
    EXPECT_EQ(CountContaining(lines, "stage " + std::to_string(k) + ": the seeker finds the hiding spot"), 1u) << Joined(lines);
    // Only the stages before the wrong card are passed: caught at stage 3, the seeker has walked
    // past twice.
    EXPECT_EQ(CountContaining(lines, "the seeker walks past"), static_cast<size_t>(k - 1));

    SceneObject& runner = p.Get("Runner");
    EXPECT_TRUE(runner.ActiveSelf());
    EXPECT_EQ(runner.GetComponent<Animator>()->CurrentStateName(0), "Catched");
    // Stages count from 1 and this list from 0, so stage 3 reads entry 2, as does the yaw table
    // below with 315 degrees.
    Vec3 caught = p.gm().hidePositons[static_cast<size_t>(k - 1)]->Position();
    EXPECT_LT(Vec3::Distance(runner.GetTransform().Position(), caught), 1e-3f);
    const float yaw[] = {135, 225, 315};
    EXPECT_NEAR(runner.GetTransform().EulerAngles().y, yaw[k - 1], 0.05f);
    // The seeker walked up to the spot and stands there.
    Vec3 spot = p.Get("HideSpot" + std::to_string(k)).GetTransform().Position();
    EXPECT_LT(Vec3::Distance(p.Get("Seeker").GetTransform().Position(), spot), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, WrongCardAtStage, ::testing::Values(1, 2, 3));

class NoCardAtStage : public ::testing::TestWithParam<int> {};

TEST_P(NoCardAtStage, IsCaughtWhereItStands) {
    const int k = GetParam();
    Playthrough p(RightThen(k, BotChoice::None));
    ASSERT_TRUE(p.loaded);
    SceneObject& ui = p.Get("GameUI");
    // The wait needs both conditions, as the hide UI also opens at the earlier stages: for k = 2
    // it is first active while the index is still 1.
    int n = 0;
    // To the stop of stage k.
    while (n++ < 60 * 60 && !(ui.ActiveSelf() && p.gm().currentSceneIndex == k)) p.Frame();
    ASSERT_TRUE(ui.ActiveSelf());
    p.Frame();
    // Taken before the catch and compared with a tolerance of 0.001 at the end, so the runner must
    // already have come to rest here and must not be moved when it is caught.
    Vec3 stop = p.Get("Runner").GetTransform().Position();
    p.PlayOut();
    ASSERT_EQ(p.bot->Outcome(), "caught") << Joined(p.bot->Lines());
    EXPECT_EQ(CountContaining(p.bot->Lines(), "no disguise chosen"), 1u);
    SceneObject& runner = p.Get("Runner");
    EXPECT_TRUE(runner.ActiveSelf());
    EXPECT_LT(Vec3::Distance(runner.GetTransform().Position(), stop), 1e-3f);
    EXPECT_EQ(runner.GetComponent<Animator>()->CurrentStateName(0), "Catched");
    EXPECT_LE(Vec3::Distance(p.Get("Seeker").GetTransform().Position(), stop), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, NoCardAtStage, ::testing::Values(1, 2, 3));

// One stage of the shipped level as the player sees it: the bar runs down, the tap hides the
// runner with the hide effect into the right object of the stage's spot, and the seeker's pass
// brings the runner back with the show effect and empties the spot.
TEST(Playthrough, FirstStage_BarRunsDown_TheTapHidesTheRunnerInTheSpot_ThePassBringsItBack) {
    Playthrough p({BotChoice::Right});
    ASSERT_TRUE(p.loaded);
    GameManager& gm = p.gm();
    SceneObject& runner = p.Get("Runner");
    // One budget of 3600 frames for all the waits of this test, since `n` is never reset. Once it
    // is spent the later loops end at once and the checks after them report the failure.
    int n = 0;
    while (n++ < 60 * 60 && !gm.gameUI->ActiveSelf()) p.Frame();
    ASSERT_TRUE(gm.gameUI->ActiveSelf());
    Slider& bar = *GameUIManager::_instance->timeSlider;
    HidePosition* spot = nullptr;
    for (HidePosition* s : p.world.FindComponents<HidePosition>(true))
        if (s->hideIndex == 1) spot = s;
    ASSERT_TRUE(spot);
    // One character for each object of the spot, read afresh at each call: "010" means that only
    // the second is active.
    auto shown = [&] {
        std::string s;
        for (const auto& t : spot->transforms) s += t->ActiveSelf() ? '1' : '0';
        return s;
    };

    p.Frame();
    float early = bar.Value();
    EXPECT_LT(early, 1.0f);
    EXPECT_EQ(shown(), "000");
    while (n++ < 60 * 60 && runner.ActiveSelf()) p.Frame();  // until the bot's tap
    ASSERT_FALSE(runner.ActiveSelf()) << Joined(p.bot->Lines());
    EXPECT_LT(bar.Value(), early);
    EXPECT_TRUE(gm.hideEffect->IsPlaying());
    std::string expected = "000";
    // Card numbers start at 1 and string positions at 0, so a correct card 2 gives "010".
    // Comparing the whole string also proves that no other object of the spot is showing.
    expected[static_cast<size_t>(gm.correctShifter[0] - 1)] = '1';
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(spot->showEffect->IsPlaying());

    while (n++ < 60 * 60 && gm.gameUI->ActiveSelf()) p.Frame();
    EXPECT_FLOAT_EQ(bar.Value(), 1.0f);  // full again for the next stage
    while (n++ < 60 * 60 && gm.currentSceneIndex == 1) p.Frame();
    ASSERT_EQ(gm.currentSceneIndex, 2);
    EXPECT_TRUE(runner.ActiveSelf());
    EXPECT_TRUE(gm.showEffect->IsPlaying());
    EXPECT_EQ(shown(), "000");
}

// The position in the result is the event's number, so two snapshots can be compared as a whole: a
// listener left behind or lost on any event makes them differ.
std::vector<size_t> ListenerCounts() {
    std::vector<size_t> c;
    for (int e = 0; e < kEventDefineCount; ++e) c.push_back(EventCenter::ListenerCount(static_cast<EventDefine>(e)));
    return c;
}

TEST(Playthrough, RDuringAHidePhase_ReloadsWithTheListenersOfOneLevel) {
    Playthrough p({BotChoice::Right});
    ASSERT_TRUE(p.loaded);
    // Taken before the first frame, hence without the cards; the counts after the reload must come
    // back to exactly this.
    const std::vector<size_t> oneLevel = ListenerCounts();
    // The hide UI's cards only register when the phase first opens.
    SceneObject& ui = p.Get("GameUI");
    int n = 0;
    while (n++ < 60 * 60 && !ui.ActiveSelf()) p.Frame();
    ASSERT_TRUE(ui.ActiveSelf());
    const std::vector<size_t> inPhase = ListenerCounts();
    // One listener for each of the three cards. If the reload left them registered, ShowMask would
    // still be 3 too high afterwards.
    EXPECT_EQ(inPhase[static_cast<size_t>(EventDefine::ShowMask)], oneLevel[static_cast<size_t>(EventDefine::ShowMask)] + 3);

    uint64_t loads = p.world.SceneLoadCount();
    // The key goes down for one frame, and the load count is checked before another frame runs, so
    // the reload has to happen within that frame and only once.
    p.world.GetInput().QueueKey(Key::R, true);
    p.Frame();
    p.world.GetInput().QueueKey(Key::R, false);
    EXPECT_EQ(p.world.SceneLoadCount(), loads + 1);
    EXPECT_EQ(ListenerCounts(), oneLevel);
    EXPECT_EQ(p.gm().currentSceneIndex, 1);
    EXPECT_FALSE(p.gm().isGameStart);
    EXPECT_FALSE(p.Get("GameUI").ActiveSelf());

    // The reloaded level plays to its end as the first would have.
    p.PlayOut(0.2f);
    EXPECT_EQ(p.bot->Outcome(), "escaped") << Joined(p.bot->Lines());
}

// The random bot draws among the cards the row shows, however many: here the third card of
// the row is renumbered 4, as on a level with a card 3 off the screen.
TEST(Playthrough, RandomBot_DrawsAmongTheCardsOnScreen) {
    std::set<int> tapped;
    // Each seed contributes its first tap, and the twelve together must cover exactly cards 1, 2
    // and 4. The draws follow from the seed, so the result does not vary between runs.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Playthrough p({BotChoice::Random}, seed);
        ASSERT_TRUE(p.loaded);
        std::vector<Card*> cards;
        p.gm().gameUI->GetComponentsInChildren<Card>(cards, true);
        ASSERT_EQ(cards.size(), 3u);
        cards[2]->itemIndex = 4;
        // Zero stands for no tap yet; the loop below stops at the first card number that arrives,
        // or after 1800 frames.
        int tap = 0;
        auto onMask = [&](int item) { tap = item; };
        EventCenter::AddListener(EventDefine::ShowMask, CallBack<int>::Bind(onMask));
        for (int n = 0; tap == 0 && n < 60 * 30; ++n) p.Frame();
        // The listener writes to a local variable while the event centre is static, so it has to
        // be removed before this pass of the loop ends.
        EventCenter::RemoveListener(EventDefine::ShowMask, CallBack<int>::Bind(onMask));
        EXPECT_NE(Joined(p.bot->Lines()).find("tapped card"), std::string::npos) << "seed " << seed;
        EXPECT_EQ(Joined(p.bot->Lines()).find("not on the screen"), std::string::npos) << "seed " << seed;
        tapped.insert(tap);
    }
    EXPECT_EQ(tapped, (std::set<int>{1, 2, 4}));
}

TEST(Playthrough, SameSeedAndChoices_GiveTheSamePlayByPlay) {
    // Returns its own copy of the lines, as the bot that wrote them is gone when the call ends.
    // The first run is therefore over before the second begins.
    auto run = [](uint64_t seed) {
        Playthrough p({BotChoice::Random}, seed);
        p.PlayOut(0.5f);
        return p.bot->Lines();
    };
    std::vector<std::string> a = run(7), b = run(7);
    // Two empty logs would be equal too and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// The worlds of a headless run with these options: their data folder and seed.
WorldSettings HeadlessSettings(const app::Options& o) { return {.dataDir = o.dataDir, .seed = o.seed.value_or(1)}; }

TEST(HeadlessRun, PlaysTheDefaultLevelAndPrintsThePlayByPlay) {
    app::Options o;
    o.dataDir = HS_TEST_DATA_DIR;
    o.autoplay = app::Autoplay::Right;
    // A seed other than the fallback of 1, so the header line shows that the option was taken up.
    o.seed = 3;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunHeadless(o, HeadlessSettings(o), out, err), 0) << err.str();
    std::string s = out.str();
    EXPECT_NE(s.find("level Level1, seed 3, autoplay right"), std::string::npos) << s;
    EXPECT_NE(s.find("start: the runner and the seeker set off"), std::string::npos);
    EXPECT_NE(s.find("stage 3: tapped card"), std::string::npos);
    EXPECT_NE(s.find("result: escaped"), std::string::npos) << s;
}

TEST(HeadlessRun, Frames_StopsAfterExactlyThatManyFramesWhateverTheOutcome) {
    app::Options o;
    o.dataDir = HS_TEST_DATA_DIR;
    o.autoplay = app::Autoplay::None;
    o.frames = 30;
    long seen = 0;
    bool ready = false;
    app::HeadlessHooks hooks;
    hooks.ready = [&](World& w) { ready = w.ActiveSceneName() == "Level1"; };
    // Keeps the number of the last frame reported; ending on 30 shows that the run did not go past
    // the limit. Stopping without an outcome still counts as success, status 0.
    hooks.afterFrame = [&](World&, long frame) { seen = frame; };
    std::ostringstream out, err;
    EXPECT_EQ(app::RunHeadless(o, HeadlessSettings(o), out, err, hooks), 0) << err.str();
    EXPECT_TRUE(ready);
    EXPECT_EQ(seen, 30);
    EXPECT_NE(out.str().find("result: none after 30 frames"), std::string::npos) << out.str();
}

struct AutoplayCase {
    const char* name;
    app::Autoplay autoplay;
    std::vector<std::string> story;  // in this order in the play-by-play
};
// gtest calls this to describe the parameter in its messages; without it, it would dump the bytes
// of the struct.
void PrintTo(const AutoplayCase& c, std::ostream* os) { *os << c.name; }

class HeadlessAutoplay : public ::testing::TestWithParam<AutoplayCase> {};

TEST_P(HeadlessAutoplay, EachChoicePlaysTheLevelToItsOutcome_AndTellsItInOrder) {
    const AutoplayCase& c = GetParam();
    app::Options o;
    o.dataDir = HS_TEST_DATA_DIR;
    o.autoplay = c.autoplay;
    std::ostringstream out, err;
    ASSERT_EQ(app::RunHeadless(o, HeadlessSettings(o), out, err), 0) << err.str();
    const std::string s = out.str();
    size_t at = 0;
    for (const std::string& step : c.story) {
        // The search resumes behind the previous match, so the repeated "(right)" has to be found
        // once per stage: the one after "stage 2: tapped card" cannot be met by stage 1's. Other
        // text may stand in between.
        size_t found = s.find(step, at);
        ASSERT_NE(found, std::string::npos) << "'" << step << "' missing or out of order in\n" << s;
        at = found + step.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessAutoplay,
    ::testing::Values(
        AutoplayCase{"Right", app::Autoplay::Right,
                     {"start:", "stage 1: the runner stops", "stage 1: tapped card", "(right)", "stage 1: the seeker walks past",
                      "stage 2: the runner stops", "stage 2: tapped card", "(right)", "stage 2: the seeker walks past",
                      "stage 3: the runner stops", "stage 3: tapped card", "(right)", "stage 3: the seeker walks past",
                      "outcome: escaped", "result: escaped"}},
        AutoplayCase{"Wrong", app::Autoplay::Wrong,
                     {"start:", "stage 1: the runner stops", "stage 1: tapped card", "(wrong)",
                      "stage 1: the seeker finds the hiding spot", "stage 1: the seeker catches the runner", "outcome: caught",
                      "result: caught"}},
        AutoplayCase{"None", app::Autoplay::None,
                     {"start:", "stage 1: the runner stops", "stage 1: no disguise chosen",
                      "stage 1: the seeker catches the runner", "outcome: caught", "result: caught"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LevelArg {
    const char* name;
    std::string level;
    int status;
    const char* message;  // in the one error line, or in the output when the level plays
};
void PrintTo(const LevelArg& c, std::ostream* os) { *os << c.name; }

class HeadlessLevelArg : public ::testing::TestWithParam<LevelArg> {};

TEST_P(HeadlessLevelArg, NamesTheLevelByNameOrPathAndRefusesUnknownOnesInOneLine) {
    const LevelArg& c = GetParam();
    app::Options o;
    o.dataDir = HS_TEST_DATA_DIR;
    o.level = c.level;
    o.autoplay = app::Autoplay::Right;
    // Enough to show that the level was accepted, without playing it out.
    o.frames = 5;
    std::ostringstream out, err;
    EXPECT_EQ(app::RunHeadless(o, HeadlessSettings(o), out, err), c.status);
    if (c.status == 0) {
        EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
        EXPECT_TRUE(err.str().empty()) << err.str();
    } else {
        std::string e = err.str();
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
        // The message must be a single line ending in a newline; together with the empty output
        // below, a refused level prints nothing else.
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_TRUE(out.str().empty());
    }
}

// The comma in the expected text closes the name, so "level Level1," would not match a run of
// Level12. A full path into the data folder is expected to be reported relative to that folder,
// just like the short form.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessLevelArg,
    ::testing::Values(LevelArg{"SceneName", "Level1", 0, "level Level1,"},
                      LevelArg{"PathInTheDataFolder", "scenes/Level1.json", 0, "level scenes/Level1.json,"},
                      LevelArg{"FullPathOfAFileInTheDataFolder", std::string(HS_TEST_DATA_DIR) + "/scenes/Level1.json", 0,
                               "level scenes/Level1.json,"},
                      LevelArg{"UnknownName", "NoSuchLevel", 2, "--level NoSuchLevel"},
                      LevelArg{"FileOutsideTheDataFolder", std::string(HS_TEST_FIXTURE_DIR) + "/../CMakeLists.txt", 2,
                               "must lie under the data folder"},
                      LevelArg{"EscapingName", "../CMakeLists", 2, "--level ../CMakeLists"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
