#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "game/ui/UIPopTip.h"
#include "game/ui/UIPopTipItem.h"
#include "UiFixture.h"

using namespace hs;
using namespace hs::test;

namespace {

// A payload of one property. Strings go through the out-of-line JsonText: built inline, GCC 12
// warns falsely inside the JSON library.
Json P(const char* key, Json value) {
    Json o = Json::object();
    o.emplace(key, std::move(value));
    return o;
}

// A display area releasing a tip every 0.5 s, with transitions of 0.25 s and four steps; frames
// of 0.125 s keep every sum exact.
class PopTipTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.125f;

    void SetUp() override {
        SceneObject& area = w.Create("Area");
        area.AddComponent<UIRect>();
        tip = &area.AddComponent<UIPopTip>();
        tip->addTime = 0.5f;
        tip->timeStep = 0.25f;
        tip->stepInfos = {
            {0.0f, 0.5f, {0, -50}, 10},
            {1.0f, 1.0f, {0, 0}, 10},
            {0.6f, 0.8f, {0, 60}, 10},
            {0.0f, 0.5f, {0, 120}, 10},
        };
        tip->popTipItemPrefab = TemplateRef("PopTip Item");
    }
    void Frames(int n) { w.Step(kDt, n); }
    // Steps until the next tip leaves the queue.
    void Release() {
        size_t waiting = tip->WaitingCount();
        for (int i = 0; i < 100 && tip->WaitingCount() == waiting; ++i) Frames(1);
        ASSERT_LT(tip->WaitingCount(), waiting);
    }
    UIPopTipItem& Active(size_t i) { return *tip->activeItems.at(i); }
    static float Alpha(UIPopTipItem& item) { return item.GetComponent<CanvasGroup>()->alpha; }
    static float Scale(UIPopTipItem& item) { return item.GetTransform().LocalScale().x; }
    static Vec2 Pos(UIPopTipItem& item) { return item.GetComponent<UIRect>()->anchoredPosition; }
    static std::string Label(UIPopTipItem& item) { return item.text->Text(); }
    size_t Children() { return tip->GetTransform().ChildCount(); }
    // A tip just released is half way through its 0.25 s move to step 1, and there a frame later.
    void ExpectFreshTipMovingToStepOne(UIPopTipItem& a) {
        EXPECT_EQ(a.step, 1);
        EXPECT_FLOAT_EQ(Alpha(a), 0.5f);
        EXPECT_FLOAT_EQ(Scale(a), 0.75f);
        ExpectVec2(Pos(a), {0, -25});
        Frames(1);
        EXPECT_FLOAT_EQ(Alpha(a), 1.0f);
        EXPECT_FLOAT_EQ(Scale(a), 1.0f);
        ExpectVec2(Pos(a), {0, 0});
    }

    JsonWorld w{UiDataDir()};
    UIPopTip* tip = nullptr;
};

TEST_F(PopTipTest, Release_OneTipPerAddTime_AndTheTimerRestsWhileNothingWaits) {
    Frames(8);  // a second with nothing queued banks no time
    tip->AddPureText("a");
    tip->AddPureText("b");
    Frames(3);
    EXPECT_EQ(tip->WaitingCount(), 2u);
    EXPECT_EQ(Children(), 0u);
    Frames(1);  // 0.5 s of waiting
    EXPECT_EQ(tip->WaitingCount(), 1u);
    ASSERT_EQ(tip->activeItems.size(), 1u);
    EXPECT_EQ(Label(Active(0)), "a");
    Frames(3);
    EXPECT_EQ(tip->activeItems.size(), 1u);
    Frames(1);
    EXPECT_EQ(tip->WaitingCount(), 0u);
    ASSERT_EQ(tip->activeItems.size(), 2u);
    EXPECT_EQ(Label(Active(1)), "b");
}

// The timer counts only while tips wait, restarts at 0 at every release and drops the excess of
// the frame that reached `addTime`; with `addTime` 0 a tip still waits for a frame of its own.
TEST_F(PopTipTest, Release_PacesThreeTipsAddedTogether) {
    struct Case {
        const char* name;
        float addTime;
        std::vector<int> releaseFrames;
    };
    const Case cases[] = {
        {"no wait: one per frame", 0.0f, {1, 2, 3}},
        {"exact multiple of the frame", 0.5f, {4, 8, 12}},
        {"excess of the reaching frame dropped", 0.3f, {3, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tip->Clear();
        tip->addTime = c.addTime;
        for (const char* t : {"a", "b", "c"}) tip->AddPureText(t);
        std::vector<int> released;
        for (int frame = 1; frame <= 12 && released.size() < 3; ++frame) {
            size_t waiting = tip->WaitingCount();
            Frames(1);
            if (tip->WaitingCount() < waiting) released.push_back(frame);
            EXPECT_GE(tip->WaitingCount() + 1, waiting) << "more than one tip left in frame " << frame;
        }
        EXPECT_EQ(released, c.releaseFrames);
    }
}

TEST(PopTipItem, Content_ComposesTheLabelFromTheTypeAndPayload) {
    struct Case {
        const char* name;
        PopTipType type;
        Json payload;
        std::string expected;
    };
    const Case cases[] = {
        {"level", PopTipType::Level, P("level", Json(3)), "LEVEL 3 STARTS"},
        {"negative level", PopTipType::Level, P("level", Json(-12)), "LEVEL -12 STARTS"},
        {"level zero", PopTipType::Level, P("level", Json(0)), "LEVEL 0 STARTS"},
        {"level without level", PopTipType::Level, P("text", JsonText("x")), "old"},
        {"level as text", PopTipType::Level, P("level", JsonText("3")), "old"},
        {"level past 32 bits", PopTipType::Level, P("level", Json(5000000000LL)), "old"},
        {"text", PopTipType::PureText, P("text", JsonText("Hello there")), "Hello there"},
        {"empty text", PopTipType::PureText, P("text", JsonText("")), ""},
        {"text of a number", PopTipType::PureText, P("text", Json(42)), "42"},
        {"text without text", PopTipType::PureText, P("level", Json(3)), ""},
        {"text holding nothing", PopTipType::PureText, P("text", Json(nullptr)), ""},
        {"no payload", PopTipType::PureText, Json(), ""},
        {"none", PopTipType::None, P("text", JsonText("x")), "old"},
    };
    TestWorld w;
    SceneObject& o = w.Create("Item");
    TextLabel& label = o.AddComponent<TextLabel>();
    UIPopTipItem& item = o.AddComponent<UIPopTipItem>();
    item.text = &label;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label.SetText("old");
        item.SetType(PopTipType::None);
        item.SetValue(c.payload);
        item.SetType(c.type);
        EXPECT_EQ(label.Text(), c.expected);
    }
    // Writing the payload alone recomposes too.
    item.SetType(PopTipType::Level);
    item.SetValue(P("level", Json(7)));
    EXPECT_EQ(label.Text(), "LEVEL 7 STARTS");
}

TEST_F(PopTipTest, Release_RunsTheNewTipFromStepZeroToStepOne) {
    tip->Add(PopTipType::Level, P("level", Json(4)));
    Release();
    UIPopTipItem& a = Active(0);
    EXPECT_EQ(Label(a), "LEVEL 4 STARTS");
    EXPECT_TRUE(a.isActive);
    ExpectFreshTipMovingToStepOne(a);
}

TEST_F(PopTipTest, EachRelease_MovesEveryTipOnScreenOneStep_AndRetiresTheOldestAtTheLast) {
    for (const char* t : {"a", "b", "c"}) tip->AddPureText(t);
    Release();
    UIPopTipItem& a = Active(0);
    Release();
    UIPopTipItem& b = Active(1);
    EXPECT_EQ(a.step, 2);
    EXPECT_EQ(b.step, 1);
    Frames(2);
    EXPECT_FLOAT_EQ(Alpha(a), 0.6f);
    EXPECT_FLOAT_EQ(Scale(a), 0.8f);
    ExpectVec2(Pos(a), {0, 60});

    Release();
    // a reached the last step: retired at once, with no fade, still shown as the last step.
    EXPECT_FALSE(a.isActive);
    EXPECT_EQ(a.step, 3);
    ASSERT_EQ(tip->idleItems.size(), 1u);
    EXPECT_EQ(tip->idleItems.front().Get(), &a);
    ASSERT_EQ(tip->activeItems.size(), 2u);
    EXPECT_EQ(tip->activeItems.front().Get(), &b);
    Frames(2);
    EXPECT_FLOAT_EQ(Alpha(a), 0.0f);
    EXPECT_FLOAT_EQ(Scale(a), 0.5f);
    ExpectVec2(Pos(a), {0, 120});
    EXPECT_EQ(Children(), 3u);
}

TEST_F(PopTipTest, SteadyFlow_ReusesTheOldestIdleItemAndCreatesNoMore) {
    for (int i = 0; i < 12; ++i) tip->AddPureText("tip " + std::to_string(i));
    for (int i = 0; i < 3; ++i) Release();
    UIPopTipItem* first = tip->idleItems.front().Get();
    Release();
    EXPECT_EQ(tip->activeItems.back().Get(), first);
    EXPECT_EQ(first->step, 1);
    EXPECT_TRUE(first->isActive);
    EXPECT_EQ(Label(*first), "tip 3");
    for (int i = 4; i < 12; ++i) Release();
    EXPECT_EQ(Children(), 3u);
    EXPECT_EQ(tip->activeItems.size(), 2u);
}

TEST_F(PopTipTest, StayingLongerThanItsStepAllows_FadesToHalfSizeAndReturnsToThePool) {
    tip->stepInfos[1].stayTime = 0.5f;
    tip->AddPureText("a");
    Release();
    UIPopTipItem& a = Active(0);
    while (a.StayTimer() < 0.5f) Frames(1);
    EXPECT_TRUE(a.isActive) << "a stay equal to the limit is still allowed";
    Frames(1);
    EXPECT_FALSE(a.isActive);
    EXPECT_TRUE(tip->activeItems.empty());
    ASSERT_EQ(tip->idleItems.size(), 1u);
    EXPECT_EQ(tip->idleItems.front().Get(), &a);
    EXPECT_EQ(a.step, 2);  // steps minus 2
    Frames(2);
    EXPECT_FLOAT_EQ(Alpha(a), 0.0f);
    EXPECT_FLOAT_EQ(Scale(a), 0.5f);
    ExpectVec2(Pos(a), {0, 0});  // the position stays
}

TEST_F(PopTipTest, NewerTipTimingOutFirst_GoesToThePoolItself) {
    // Step 1 allows a short stay and step 2 a long one, so the newer tip times out first.
    tip->addTime = 0.125f;
    tip->stepInfos[1].stayTime = 0.25f;
    tip->stepInfos[2].stayTime = 10;
    tip->AddPureText("a");
    tip->AddPureText("b");
    Release();
    UIPopTipItem& a = Active(0);
    Release();
    UIPopTipItem& b = Active(1);
    Frames(4);
    EXPECT_FALSE(b.isActive);
    ASSERT_EQ(tip->idleItems.size(), 1u);
    EXPECT_EQ(tip->idleItems.front().Get(), &b);
    // The older tip is still on screen and still counts its stay.
    EXPECT_TRUE(a.isActive);
    ASSERT_EQ(tip->activeItems.size(), 1u);
    EXPECT_EQ(tip->activeItems.front().Get(), &a);
    EXPECT_FLOAT_EQ(Alpha(a), 0.6f);
}

TEST_F(PopTipTest, ReusedItem_ShowsTheNewTipsText) {
    tip->stepInfos.resize(2);  // every tip is retired on its release, so the next reuses it
    tip->Add(PopTipType::Level, P("level", Json(1)));
    tip->AddPureText("hide well");
    Release();
    ASSERT_EQ(tip->idleItems.size(), 1u);
    UIPopTipItem& item = *tip->idleItems.front();
    EXPECT_EQ(Label(item), "LEVEL 1 STARTS");
    Release();
    EXPECT_EQ(tip->idleItems.front().Get(), &item);
    EXPECT_EQ(Label(item), "hide well");
    EXPECT_EQ(Children(), 1u);
}

TEST_F(PopTipTest, ItemTakenWhileItFades_RestartsFromStepZero) {
    tip->addTime = kDt;
    tip->stepInfos[1].stayTime = 0.25f;
    tip->AddPureText("a");
    Release();
    UIPopTipItem& a = Active(0);
    for (int i = 0; i < 20 && a.isActive; ++i) Frames(1);
    ASSERT_FALSE(a.isActive);
    EXPECT_FLOAT_EQ(Alpha(a), 0.5f);  // half way through its fade of 0.25 s
    tip->AddPureText("b");
    Release();
    ASSERT_EQ(tip->activeItems.size(), 1u);
    EXPECT_EQ(tip->activeItems.front().Get(), &a);
    // As a fresh tip: the fade that was still running is gone.
    ExpectFreshTipMovingToStepOne(a);
}

TEST_F(PopTipTest, Clear_DestroysTheTipsOnScreenAndDropsTheWaitingOnes_KeepingThePool) {
    for (const char* t : {"a", "b", "c", "d", "e"}) tip->AddPureText(t);
    for (int i = 0; i < 3; ++i) Release();
    Ref<UIPopTipItem> idle = tip->idleItems.front();
    Ref<UIPopTipItem> b = tip->activeItems.at(0), c = tip->activeItems.at(1);
    Frames(2);
    tip->Clear();
    w.Step(kDt);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    EXPECT_TRUE(idle);
    EXPECT_TRUE(tip->activeItems.empty());
    EXPECT_EQ(tip->WaitingCount(), 0u);
    ASSERT_EQ(tip->idleItems.size(), 1u);
    // The next tip is shown by the pooled item.
    tip->AddPureText("f");
    Release();
    EXPECT_EQ(tip->activeItems.front().Get(), idle.Get());
    EXPECT_EQ(Children(), 1u);
}

TEST_F(PopTipTest, WithoutAnItemToShowIt_TheTipIsDropped) {
    tip->popTipItemPrefab = TemplateRef();
    tip->AddPureText("a");
    tip->AddPureText("b");
    Release();
    EXPECT_EQ(tip->WaitingCount(), 1u);
    EXPECT_EQ(Children(), 0u);
    EXPECT_TRUE(tip->activeItems.empty());

    // A template without an item on its root is reported once and leaves nothing behind.
    LogCapture log;
    tip->popTipItemPrefab = TemplateRef("Hud Item");
    tip->AddPureText("c");
    Release();
    Release();
    Frames(1);
    EXPECT_EQ(Children(), 0u);
    EXPECT_TRUE(tip->activeItems.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("popTipItemPrefab"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("Hud Item"), std::string::npos) << log.Lines()[0];
}

TEST_F(PopTipTest, WithFewerThanTwoSteps_TipsStayQueued) {
    tip->stepInfos.resize(1);
    tip->AddPureText("a");
    Frames(10);
    EXPECT_EQ(tip->WaitingCount(), 1u);
    EXPECT_EQ(Children(), 0u);
}

// A queue from data. One that asks for nothing more starts with no idle item and builds one
// for each tip released while none is idle; a level's queue asks for its first items to be
// built with it, so the tips a level announces as it starts are shown, whenever they are
// released, without building anything. Both show the same tips.
TEST(PopTipQueue, AQueueFromData_BuildsItemsWhenReleased_OrAheadWhenItsDataAsks) {
    struct Case {
        const char* name;
        const char* fields;
        size_t idleAtStart, builtByTheTips;
    };
    const Case cases[] = {{"asks for nothing more", "", 0, 2}, {"two items ahead", R"("prebuiltItems": 2, )", 2, 0}};
    const size_t objectsPerItem = 2;  // the item and its label
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonWorld w(UiDataDir());
        ASSERT_TRUE(w.LoadText(std::string(R"({ "objects": [ { "name": "Tips", "components": [ { "type": "UIRect" },
        { "type": "UIPopTip", )") + c.fields + R"("addTime": 0.5, "timeStep": 0.25, "popTipItemPrefab": "PopTip Item",
          "stepInfos": [ { "alpha": 0, "scale": 0.5, "offset": [0, -50], "stayTime": 10 },
                         { "alpha": 1, "scale": 1, "offset": [0, 0], "stayTime": 10 },
                         { "alpha": 0.6, "scale": 0.8, "offset": [0, 60], "stayTime": 10 },
                         { "alpha": 0, "scale": 0.5, "offset": [0, 120], "stayTime": 10 } ] } ] } ] })"))
            << (w.Problems().empty() ? "" : w.Problems()[0]);
        UIPopTip& tip = *w.Get("Tips").GetComponent<UIPopTip>();
        EXPECT_EQ(tip.idleItems.size(), c.idleAtStart);
        EXPECT_EQ(tip.GetTransform().ChildCount(), c.idleAtStart);
        w.Step(0.125f, 40);  // the tips come long after the level started
        size_t objects = w->Objects().size();
        tip.AddPureText("CAMPAIGN COMPLETE!");
        tip.Add(PopTipType::Level, P("level", 3));
        w.Step(0.125f, 10);  // released at 0.5 s and 1 s, their transitions over by 1.25 s
        EXPECT_EQ(w->Objects().size(), objects + c.builtByTheTips * objectsPerItem);
        ASSERT_EQ(tip.activeItems.size(), 2u);
        UIPopTipItem& older = *tip.activeItems[0];
        UIPopTipItem& newer = *tip.activeItems[1];
        EXPECT_EQ(older.text->Text(), "CAMPAIGN COMPLETE!");
        EXPECT_EQ(newer.text->Text(), "LEVEL 3 STARTS");
        // Two releases: the older stands on the third step, the newer on the second.
        EXPECT_FLOAT_EQ(older.GetComponent<CanvasGroup>()->alpha, 0.6f);
        EXPECT_FLOAT_EQ(older.GetTransform().LocalScale().x, 0.8f);
        ExpectVec2(older.GetComponent<UIRect>()->anchoredPosition, {0, 60});
        EXPECT_FLOAT_EQ(newer.GetComponent<CanvasGroup>()->alpha, 1);
        EXPECT_FLOAT_EQ(newer.GetTransform().LocalScale().x, 1);
        ExpectVec2(newer.GetComponent<UIRect>()->anchoredPosition, {0, 0});
    }
}

} // namespace
