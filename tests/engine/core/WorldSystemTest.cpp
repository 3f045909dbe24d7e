#include <gtest/gtest.h>

#include "engine/core/WorldSystem.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// An early-stage system that a later one creates on first use, as game code does when a
// trigger contact inside a physics step starts the world's first sequence.
class EarlySystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::Sequences; }
    void FrameUpdate(const Time&) override { ++frames; }
    void PhysicsStep(float) override { ++steps; }
    int frames = 0, steps = 0;
};

class LateSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::CameraBrain; }
    void FrameUpdate(const Time&) override {
        ++frames;
        if (createInFrame) GetWorld().System<EarlySystem>();
    }
    void PhysicsStep(float) override {
        ++steps;
        if (createInStep) GetWorld().System<EarlySystem>();
    }
    bool createInFrame = false, createInStep = false;
    int frames = 0, steps = 0;
};

class LastSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::Render; }
    void PhysicsStep(float) override { ++steps; }
    int steps = 0;
};

struct Case {
    const char* name;
    bool inStep;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SystemCreatedDuringAPass : public ::testing::TestWithParam<Case> {};

TEST_P(SystemCreatedDuringAPass, ShiftsNoSystemIntoASecondVisitAndJoinsFromTheNextPass) {
    test::TestWorld w;
    auto& late = w->System<LateSystem>();
    auto& last = w->System<LastSystem>();
    (GetParam().inStep ? late.createInStep : late.createInFrame) = true;
    w.Step(0.02f);
    // One physics step and one frame: each pass visits the late system exactly once.
    EXPECT_EQ(late.steps, 1);
    EXPECT_EQ(late.frames, 1);
    EXPECT_EQ(last.steps, 1);
    auto* early = w->FindSystem<EarlySystem>();
    ASSERT_NE(early, nullptr);
    w.Step(0.02f);
    EXPECT_EQ(late.steps, 2);
    EXPECT_EQ(late.frames, 2);
    // Created behind the pass's place, it waits for the next pass of its kind.
    EXPECT_EQ(early->steps, 1);
    EXPECT_EQ(early->frames, GetParam().inStep ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Passes, SystemCreatedDuringAPass,
                         ::testing::Values(Case{"PhysicsStep", true}, Case{"FrameUpdate", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
