/*
 * Checks when Social answers Init, what a failed initialisation looks like and how visibility
 * changes are passed on. Each test takes the Social of its own TestWorld and, where a completion
 * is expected, steps the world, since the callback runs in a later frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/Social.h"
#include "support/TestWorld.h"

namespace hs {
namespace {

TEST(SocialTest, Init_CompletesOnALaterFrame_NotInsideTheCall) {
    test::TestWorld w;
    Social& social = Social::Of(w.world());
    std::vector<uint64_t> completedOn;
    social.Init([&] { completedOn.push_back(w->GetTime().frameCount); }, nullptr);
    EXPECT_FALSE(social.IsInitialized());
    EXPECT_TRUE(completedOn.empty());
    w.Step();
    ASSERT_EQ(completedOn.size(), 1u);
    EXPECT_TRUE(social.IsInitialized());
    w.Step();
    // The 99 would be a second entry, so a size still at one after the step proves the callback
    // was dropped.
    social.Init([&] { completedOn.push_back(99); }, nullptr);  // already initialised: no new completion
    w.Step();
    EXPECT_EQ(completedOn.size(), 1u);
}

// A component asking during a frame gets its answer on the next one.
class Asker : public Component {
public:
    uint64_t askedOn = 0, answeredOn = 0;
    void OnUpdate() override {
        // Zero stands for "not asked yet", which works because frames are counted from one.
        if (askedOn) return;
        askedOn = GetTime().frameCount;
        Social::Of(GetWorld()).Init([this] { answeredOn = GetTime().frameCount; }, nullptr);
    }
};

TEST(SocialTest, InitDuringAFrame_AnswersOnTheNextFrame) {
    test::TestWorld w;
    auto& asker = w.Create("Asker").AddComponent<Asker>();
    w.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(asker.answeredOn, asker.askedOn + 1);
}

TEST(SocialTest, FailingService_CompletesWithoutInitialising) {
    test::TestWorld w;
    Social& social = Social::Of(w.world());
    social.SetInitialisationFails(true);
    bool called = false;
    social.Init([&] { called = true; }, nullptr);
    w.Step();
    // The callback runs on failure too, so a caller has to ask IsInitialized to learn the outcome.
    EXPECT_TRUE(called);
    EXPECT_FALSE(social.IsInitialized());
}

TEST(SocialTest, Visibility_ReachesTheCallbackOncePerChange) {
    test::TestWorld w;
    Social& social = Social::Of(w.world());
    std::vector<bool> seen;
    social.Init(nullptr, [&](bool shown) { seen.push_back(shown); });
    social.SetGameShown(false);
    // Repeats the current state, so it adds no entry to the expected list. No step is needed: the
    // callback has run by the time the list is compared.
    social.SetGameShown(false);
    social.SetGameShown(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    social.ActivateApp();
    EXPECT_EQ(social.ActivationCount(), 1);
}

} // namespace
} // namespace hs
