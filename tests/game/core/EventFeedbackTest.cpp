#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/services/Haptics.h"
#include "game/audio/AudioCategory.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/core/EventCenter.h"
#include "game/core/EventFeedback.h"
#include "support/CountingAllocator.h"
#include "support/JsonWorld.h"

namespace hs {
namespace {

using test::JsonWorld;

class EventFeedbackTest : public ::testing::Test {
protected:
    void Load(const std::string& components) {
        ASSERT_TRUE(w.LoadText(R"({ "objects": [ { "name": "Feedback", "components": [ )" + components + " ] } ] }"))
            << (w.Problems().empty() ? "" : w.Problems()[0]);
    }
    // The sounds handed to voices that are playing, by clip file.
    std::vector<std::string> Playing() {
        std::vector<std::string> r;
        for (const Ref<AudioUnit>& u : AudioManager::Instance(w.world()).audioUnits)
            if (u && u->GetAudioData() && u->IsPlaying()) r.push_back(u->GetAudioData()->Path());
        return r;
    }
    JsonWorld w;
};

TEST_F(EventFeedbackTest, EachListenerKind_PlaysItsSoundAndHaptic_ClearAndRepeatsFilteredAsAsked) {
    Load(R"({ "type": "EventFeedback", "events": ["ShowTransform"], "audioData": "assets/audio/whoosh.json", "skipClear": true },
            { "type": "EventFeedback", "events": ["PlayerFind"], "audioData": "assets/audio/find.json", "hapticType": "Warning" },
            { "type": "EventFeedback", "events": ["PlayerCatched"], "audioData": "assets/audio/caught.json",
              "hapticType": "HeavyImpact", "once": true })");
    std::vector<EventFeedback*> f = w.Get("Feedback").GetComponents<EventFeedback>();
    ASSERT_EQ(f.size(), 3u);

    EventCenter::Broadcast(EventDefine::ShowTransform, -1);  // a clear: nothing
    EXPECT_EQ(f[0]->PlayCount(), 0);
    EventCenter::Broadcast(EventDefine::ShowTransform, 0);  // the first card's disguise: no clear
    EXPECT_EQ(f[0]->PlayCount(), 1);
    EventCenter::Broadcast(EventDefine::ShowTransform, 1);
    EXPECT_EQ(f[0]->PlayCount(), 2);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"assets/audio/whoosh.json", "assets/audio/whoosh.json"}));
    EXPECT_TRUE(Haptics::Of(w.world()).Requests().empty());  // no pattern asked for, none requested

    Transform& spot = w.Get("Feedback").GetTransform();
    EventCenter::Broadcast(EventDefine::PlayerFind, &spot);
    EventCenter::Broadcast(EventDefine::PlayerFind, &spot);
    EXPECT_EQ(f[1]->PlayCount(), 2);
    // The catch is broadcast on every frame the seeker stays close: heard once.
    for (int i = 0; i < 5; ++i) EventCenter::Broadcast(EventDefine::PlayerCatched);
    EXPECT_EQ(f[2]->PlayCount(), 1);
    EXPECT_EQ(Haptics::Of(w.world()).Vibrations(),
              (std::vector<HapticTypes>{HapticTypes::Warning, HapticTypes::Warning, HapticTypes::HeavyImpact}));
}

TEST_F(EventFeedbackTest, LoopStartedBeforeTheFirstFrame_StopsWhenItsComponentGoes_AndListenersAreRemoved) {
    size_t before = EventCenter::TotalListenerCount();
    Load(R"({ "type": "EventFeedback", "audioData": "assets/audio/ambience.json", "playOnStart": true },
            { "type": "EventFeedback", "events": ["ShowMask", "Escape"], "hapticType": "LightImpact" })");
    EXPECT_EQ(EventCenter::TotalListenerCount(), before + 2);
    EXPECT_TRUE(Playing().empty());
    w.Step();
    EXPECT_EQ(Playing(), (std::vector<std::string>{"assets/audio/ambience.json"}));

    w->Destroy(w.Get("Feedback"));
    w.Step();
    EXPECT_EQ(EventCenter::TotalListenerCount(), before);
    w.Run(1.5f);  // its fade-out
    EXPECT_TRUE(Playing().empty());
}

// What a moment of the game costs once the level is loaded: hearing the event, taking a voice,
// starting its sound and scheduling its finish, and the haptic pattern.
TEST_F(EventFeedbackTest, EventsHeardMidGame_PlayTheirSoundAndPatternWithoutAllocating) {
    Load(R"({ "type": "EventFeedback", "events": ["ShowMask"], "audioData": "assets/audio/find.json",
              "hapticType": "LightImpact" })");
    auto stretch = [&](auto&& play) {
        for (int i = 0; i < 12; ++i) {
            play(i);
            w.Step(1.0f / 60, 10);  // a few overlap, the earlier ones finish
        }
        w.Step(1.0f / 60, 120);
    };
    // The same sounds played straight through the manager first: the world's delayed calls
    // reach their size (in a level they have long before its first moment).
    AudioManager& m = AudioManager::Instance(w.world());
    const AudioData* find = (*m.category)["find"];
    ASSERT_TRUE(find);
    stretch([&](int) { m.Play(find->Shared()); });
    const size_t before = test::AllocationCount();
    stretch([](int i) { EventCenter::Broadcast(EventDefine::ShowMask, i); });
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    EXPECT_EQ(w.Get("Feedback").GetComponent<EventFeedback>()->PlayCount(), 12);
    EXPECT_EQ(Haptics::Of(w.world()).Vibrations().size(), 12u);
    EXPECT_TRUE(Playing().empty());  // every one finished by itself
}

} // namespace
} // namespace hs
