// Counts every heap allocation of this test program, so that a frame of tweens can be shown to
// allocate nothing once the pool has grown.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/Tween.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

// Tweens of every kind, each restarting itself from its completion callback, so a frame both
// steps and completes tweens and starts new ones into reused slots.
struct Churn {
    World& world;
    Transform& transform;
    std::vector<float> values = std::vector<float>(300);
    int completions = 0;

    void StartFloat(size_t i) {
        Tween::To(
            world, [this, i] { return values[i]; }, [this, i](float v) { values[i] = v; },
            values[i] > 0.5f ? 0.0f : 1.0f, 0.05f + 0.01f * static_cast<float>(i % 7))
            .SetEase(static_cast<Ease>(i % kEaseCount))
            .SetUnscaled(i % 2 == 0)
            .OnComplete([this, i] {
                ++completions;
                StartFloat(i);
            });
    }
    void StartPunch() {
        Tween::PunchScale(transform, {0.1f, 0.1f, 0.1f}, 0.2f, 3, 0.5f).OnComplete([this] { StartPunch(); });
    }
    void StartRotate() {
        Tween::LocalRotate(transform, {0, completions % 2 ? 90.0f : -90.0f, 0}, 0.15f).OnComplete([this] {
            ++completions;
            StartRotate();
        });
    }
};

TEST(TweenAllocations, WarmFramesAllocateNothing_WhileTweensStepCompleteAndRestart) {
    test::TestWorld w;
    Transform& t = w.Create("o").GetTransform();
    Churn churn{w.world(), t};
    for (size_t i = 0; i < churn.values.size(); ++i) churn.StartFloat(i);
    churn.StartPunch();
    churn.StartRotate();
    Tween::LocalMove(t, {1, 2, 3}, 1).SetLoops(-1, LoopType::Yoyo);
    w.Step(1.0f / 60.0f, 30);  // the pool and the world reach their working size

    int before = churn.completions;
    long allocations = static_cast<long>(hs::test::AllocationCount());
    w.Step(1.0f / 60.0f, 120);
    EXPECT_EQ(static_cast<long>(hs::test::AllocationCount()) - allocations, 0);
    EXPECT_GT(churn.completions - before, 300);  // tweens really did finish and restart
    EXPECT_EQ(w->System<TweenSystem>().ActiveCount(), churn.values.size() + 3);
}

TEST(TweenAllocations, CallbacksTooLargeForTheSlotStillWork) {
    test::TestWorld w;
    struct Big {
        char bytes[200] = {};
        int* hits;
        void operator()() const { ++*hits; }
    };
    int hits = 0;
    Big big;
    big.hits = &hits;
    static_assert(!TweenCallback::FitsInline<Big>());
    Tween::To(w.world(), [] { return 0.0f; }, [](float) {}, 1.0f, 0.1f).OnComplete(big);
    w.Step(0.25f);
    EXPECT_EQ(hits, 1);
}

} // namespace
