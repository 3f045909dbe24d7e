/*
 * Checks FXOnGameEvent from the outside: a small JSON scene is loaded, an event is broadcast, and
 * the outcome of the bound call is read from another object. The Reaction fixture owns the scene,
 * and Load must come before the broadcast because it creates the listener and fills the pointers
 * that Ran reads. Listeners are counted in the static EventCenter, outside the test's own world,
 * so removal on destruction is checked as well.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "game/camera/CameraManager.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/fx/FXOnGameEvent.h"
#include "support/JsonWorld.h"

using namespace hs;

namespace {

// A level controller at some stage and one reaction that writes a name into a camera
// registry, so what ran is read back as that name.
struct Reaction : ::testing::Test {
    test::JsonWorld w;
    FXOnGameEvent* fx = nullptr;
    CameraManager* reg = nullptr;

    // The text is pasted in after the type, so it must be complete JSON members without a trailing
    // comma. A failed ASSERT here leaves only Load, not the test that called it.
    void Load(const std::string& fields) {
        ASSERT_TRUE(w.LoadText(R"({ "objects": [
            { "name": "GM", "components": [ { "type": "GameManager" } ] },
            { "id": "reg", "name": "Registry", "components": [ { "type": "CameraManager" } ] },
            { "name": "Hook", "components": [ { "type": "FXOnGameEvent", )" + fields + R"(,
                "onEvent": [ { "target": "#reg/CameraManager", "call": "SetCurVCamName", "arg": "Shot" } ] } ] } ] })"))
            << (w.Problems().empty() ? "" : w.Problems().front());
        fx = w.Get("Hook").GetComponent<FXOnGameEvent>();
        reg = w.Get("Registry").GetComponent<CameraManager>();
        w.Step();
    }
    bool Ran() const { return reg->CurVCamName() == "Shot"; }
};

struct HeardCase {
    const char* name;
    const char* fields;
    int levelStage;
    std::function<void()> broadcast;
    bool runs;
};
void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.name; }

class Heard : public Reaction, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(Heard, RunsOnlyForItsEventAtItsStage) {
    const HeardCase& c = GetParam();
    Load(c.fields);
    // Set after Load has already run a frame, so the stage has to be compared when the event
    // arrives, not while loading.
    GameManager::_instance->currentSceneIndex = c.levelStage;
    c.broadcast();
    EXPECT_EQ(Ran(), c.runs);
}

// A bare nullptr would have the type std::nullptr_t; this constant passes a null that is still a
// Transform*.
Transform* const kNoTransform = nullptr;
INSTANTIATE_TEST_SUITE_P(
    Table, Heard,
    ::testing::Values(
        HeardCase{"PlainEvent", R"("gameEvent": "Escape")", 1, [] { EventCenter::Broadcast(EventDefine::Escape); }, true},
        HeardCase{"OtherEvent", R"("gameEvent": "Escape")", 1, [] { EventCenter::Broadcast(EventDefine::NotHide); }, false},
        HeardCase{"ACardsIndex", R"("gameEvent": "ShowTransform")", 1, [] { EventCenter::Broadcast(EventDefine::ShowTransform, 0); }, true},
        HeardCase{"TheClearingMinusOne", R"("gameEvent": "ShowTransform")", 1,
                  [] { EventCenter::Broadcast(EventDefine::ShowTransform, -1); }, false},
        HeardCase{"AFind", R"("gameEvent": "PlayerFind")", 2, [] { EventCenter::Broadcast(EventDefine::PlayerFind, kNoTransform); }, true},
        HeardCase{"ItsStage", R"("gameEvent": "WrongHide", "stage": 2)", 2, [] { EventCenter::Broadcast(EventDefine::WrongHide); }, true},
        HeardCase{"AnotherStage", R"("gameEvent": "WrongHide", "stage": 2)", 3, [] { EventCenter::Broadcast(EventDefine::WrongHide); },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// Scaled time stands at 0 through the Run, then four steps of 0.1 bring it to 0.4, short of the
// 0.5 delay. Two more reach 0.6 and the call has run. Had the repeated broadcasts restarted the
// wait, the last one at 0.4 would have pushed it to 0.9.
TEST_F(Reaction, WithADelay_RunsThatMuchScaledTimeLater_AndWaitsWhileTimeStandsStill) {
    Load(R"("gameEvent": "PlayerCatched", "delay": 0.5)");
    EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_FALSE(Ran());
    w->SetTimeScale(0);
    w.Run(2.0f);
    EXPECT_FALSE(Ran());
    w->SetTimeScale(1);
    // The catch is told again every frame: the wait still ends half a second after the first.
    for (int i = 0; i < 4; ++i) {
        w.Step(0.1f);
        EventCenter::Broadcast(EventDefine::PlayerCatched);
    }
    EXPECT_FALSE(Ran());
    w.Step(0.1f, 2);
    EXPECT_TRUE(Ran());
}

TEST_F(Reaction, Destroyed_LeavesNoListenerBehind) {
    // The count is taken before Load because other listeners may already be registered; only the
    // difference of one matters.
    size_t before = EventCenter::ListenerCount(EventDefine::PlayerFind);
    Load(R"("gameEvent": "PlayerFind")");
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::PlayerFind), before + 1);
    w->Destroy(w.Get("Hook"));
    w.Step();
    EXPECT_EQ(EventCenter::ListenerCount(EventDefine::PlayerFind), before);
}

TEST_F(Reaction, AnUnknownEventName_IsRefusedNamingTheField) {
    // Load is not used here, since it asserts that the scene is accepted.
    EXPECT_FALSE(w.LoadText(R"({ "objects": [ { "name": "Hook", "components": [
        { "type": "FXOnGameEvent", "gameEvent": "Explode" } ] } ] })"));
    ASSERT_FALSE(w.Problems().empty());
    EXPECT_NE(w.Problems().front().find("gameEvent"), std::string::npos) << w.Problems().front();
}

} // namespace
