#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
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

// Systems are found per world: one world's system is not another's, and finding creates nothing.
TEST(WorldSystems, FindSystem_AnswersOnlyForTheWorldThatMadeIt) {
    test::TestWorld a, b;
    EXPECT_EQ(a->FindSystem<LateSystem>(), nullptr);
    auto& made = a->System<LateSystem>();
    EXPECT_EQ(a->FindSystem<LateSystem>(), &made);
    EXPECT_EQ(&a->System<LateSystem>(), &made);
    EXPECT_EQ(b->FindSystem<LateSystem>(), nullptr);
    EXPECT_EQ(a->FindSystem<EarlySystem>(), nullptr);
}

class Hooked : public Component {
public:
    void OnStart() override {}
    void OnUpdate() override {}
    void OnPhysicsStep() override {}
};

// What a profiler sees: every pass entered and left in the frame's order, systems by name.
class PassLog : public FrameProbe {
public:
    std::vector<std::string> log;
    const WorldSystem* late = nullptr;
    void Enter(FramePass pass, const WorldSystem* s) override { log.push_back("+" + Name(pass, s)); }
    void Leave(FramePass pass, const WorldSystem* s) override { log.push_back("-" + Name(pass, s)); }
    std::string Name(FramePass pass, const WorldSystem* s) const {
        const char* names[] = {"start", "physics hooks", "physics", "update", "system", "destruction", "load"};
        std::string n = names[static_cast<int>(pass)];
        if (s) n += s == late ? " late" : " last";
        return n;
    }
};

TEST(WorldSystems, AFrameProbe_SeesEveryPassInFrameOrder) {
    test::TestWorld w;
    PassLog probe;
    probe.late = &w->System<LateSystem>();
    w->System<LastSystem>();
    w.Create("Object").AddComponent<Hooked>();
    w->SetFrameProbe(&probe);
    w.Step(0.02f);
    w->SetFrameProbe(nullptr);
    w.Step(0.02f);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"+start", "-start", "+physics hooks", "-physics hooks", "+physics late",
                                                   "-physics late", "+physics last", "-physics last", "+update", "-update",
                                                   "+system late", "-system late", "+destruction", "-destruction",
                                                   "+system last", "-system last"}));
}

} // namespace
