// Counts every heap allocation of this test program, so that a whole level played by the bot
// can be shown to allocate nothing in its steady frames: running, hiding and searching, taps,
// sounds, camera shots, floaters and all, once a phase has run for half a second.
#include <gtest/gtest.h>

#include <DetourAlloc.h>
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/PlayPhase.h"
#include "scenario/BotLevel.h"
#include "support/CountingAllocatorDefinitions.h"

using namespace hs;

namespace {

using Phase = app::PlayPhase;

// Bullet and Detour take their memory with malloc, which the counting operator new does not
// see: their hooks count it here, so that what the libraries do because of the game counts too.
std::atomic<size_t> g_libraryAllocations{0};
void* CountedLibraryAlloc(size_t n) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void* CountedDetourAlloc(size_t n, dtAllocHint) { return CountedLibraryAlloc(n); }
void LibraryFree(void* p) { std::free(p); }

size_t Allocations() { return test::AllocationCount() + g_libraryAllocations.load(std::memory_order_relaxed); }

// The frames a phase change may still spend warming up (a first sequence of a kind, a first
// tween of a phase); every later frame of the phase is a steady one.
constexpr int kSettleFrames = 30;

struct Play {
    const char* name;
    std::vector<app::BotChoice> plan;
    const char* outcome;
};

const Play kPlays[] = {
    {"AllRight", {app::BotChoice::Right}, "escaped"},
    {"WrongFirst", {app::BotChoice::Wrong}, "caught"},
    {"RightThenNone", {app::BotChoice::Right, app::BotChoice::None}, "caught"},
};

class SteadyFrames : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SteadyFrames, AllocateNothingWhileRunningHidingAndSearching) {
    auto [levelNumber, playIndex] = GetParam();
    const Play& play = kPlays[playIndex];
    btAlignedAllocSetCustom(CountedLibraryAlloc, LibraryFree);
    dtAllocSetCustom(CountedDetourAlloc, LibraryFree);
    test::BotLevel level;
    ASSERT_TRUE(level.Load(540, 960, "Level" + std::to_string(levelNumber)));
    level.Play(play.plan);
    level.bot->thinkTime = 0.5f;

    std::ostringstream allocating;
    int allocatingFrames = 0, steadyFrames = 0;
    Phase phase = Phase::Running;
    int sincePhase = 0, afterOutcome = 0;
    for (int frame = 1; frame < 60 * 120 && afterOutcome < 30; ++frame) {
        level.bot->BeforeFrame();
        size_t before = Allocations();
        level.world.Step(1.0f / 60.0f);
        size_t allocations = Allocations() - before;
        level.bot->AfterFrame();
        Phase now = app::PlayPhaseOf(level.world);
        if (now != phase) {
            phase = now;
            sincePhase = 0;
        }
        if (++sincePhase > kSettleFrames && phase != Phase::Over) {
            ++steadyFrames;
            if (allocations > 0 && allocatingFrames++ < 10)
                allocating << "\n  frame " << frame << " (" << app::PlayPhaseName(phase) << "): " << allocations << " allocations";
        }
        if (!level.bot->Outcome().empty()) ++afterOutcome;
    }
    EXPECT_EQ(level.bot->Outcome(), play.outcome);
    EXPECT_GT(steadyFrames, 600);
    EXPECT_EQ(allocatingFrames, 0) << allocatingFrames << " of " << steadyFrames << " steady frames allocate:"
                                   << allocating.str();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SteadyFrames, ::testing::Combine(::testing::Range(1, 25), ::testing::Range(0, 3)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "_" +
                                    kPlays[std::get<1>(info.param)].name;
                         });

} // namespace
