#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/audio/FootstepSound.h"
#include "support/JsonWorld.h"

namespace hs {
namespace {

class FootstepSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.LoadText(R"({ "objects": [ { "name": "Walker", "components": [
            { "type": "FootstepSound", "audioData": "assets/audio/step_runner.json" } ] } ] })"))
            << (w.Problems().empty() ? "" : w.Problems()[0]);
        walker = &w.Get("Walker");
        steps = walker->GetComponent<FootstepSound>();
    }
    // Moves the walker along +X at `speed` for `seconds` in 60 Hz frames; the steps it took.
    int Walk(float speed, float seconds) {
        int before = steps->StepCount();
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            Vec3 p = walker->GetTransform().Position();
            walker->GetTransform().SetPosition({p.x + speed / 60, p.y, p.z});
            w.Step(1.0f / 60);
        }
        return steps->StepCount() - before;
    }
    test::JsonWorld w;
    SceneObject* walker = nullptr;
    FootstepSound* steps = nullptr;
};

// Steps come at the pace of the movement: quicker and longer when running, none standing, and
// a jump (a character put back at its stage) is no step.
TEST_F(FootstepSoundTest, StepsFollowTheSpeed_NoneStandingOrForAJump) {
    EXPECT_EQ(Walk(0, 2), 0);
    // At the defaults a step covers 0.35 m + 0.26 m for each m/s: 0.87 m walking at 2 m/s,
    // 1.39 m running at 4 m/s.
    int walking = Walk(2, 4), running = Walk(4, 4);
    EXPECT_NEAR(walking, 8 / 0.87, 1.5);
    EXPECT_NEAR(running, 16 / 1.39, 1.5);
    EXPECT_EQ(Walk(0, 1), 0);
    for (int i = 0; i < 3; ++i) {
        walker->GetTransform().SetPosition({walker->GetTransform().Position().x + 10, 0, 0});
        w.Step(1.0f / 60);
        w.Step(1.0f / 60);
    }
    EXPECT_EQ(steps->StepCount(), walking + running);
    // Setting off again, the first step comes within a stride.
    EXPECT_GE(Walk(4, 0.4f), 1);
}

// Each step is a voice of the pool placed at the walker and following it while it sounds.
TEST_F(FootstepSoundTest, EachStep_IsAPositionedVoiceThatFollowsTheWalker) {
    for (int i = 0; i < 60 && steps->StepCount() == 0; ++i) Walk(4, 1.0f / 60);
    ASSERT_EQ(steps->StepCount(), 1);
    AudioUnit* step = nullptr;
    for (const Ref<AudioUnit>& u : AudioManager::Instance(w.world()).audioUnits)
        if (u && u->IsPlaying() && u->GetAudioData() && u->GetAudioData()->Path() == "assets/audio/step_runner.json") step = u.Get();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Target(), &walker->GetTransform());
    EXPECT_EQ(step->GetAudioData()->spatialBlend, 1.0f);
    w.Step(1.0f / 60);
    EXPECT_NEAR(step->Position().x, walker->GetTransform().Position().x, 1e-4);
}

} // namespace
} // namespace hs
