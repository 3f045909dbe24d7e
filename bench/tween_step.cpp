// Stepping 10,000 float tweens for one 16 ms frame: the engine's tween pass against a
// hand-written loop over {start, end, duration, elapsed} evaluating out-cubic, and against
// tweeny. Prints the ratios and the heap allocations per warm frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <tweeny/tweeny.h>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace {
// Counts requests to the plain and the aligned operator new. Array new forwards to the plain form,
// so each request is counted once. Only differences between two readings are used.
std::atomic<long> g_allocations{0};
}

// Out of line, so that the compiler never sees free() meet a pointer from operator new.
[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for running out of memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = static_cast<std::size_t>(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at alignment 64 give 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 0.016f;

// Long enough that no tween ends while the benchmark runs; the loops are endless anyway.
float DurationOf(int i) { return 100.0f + static_cast<float>(i % 997); }
// Ends run from 1 to 13, so with a start of 0 every tween has some way to go.
float EndOf(int i) { return static_cast<float>(i % 13) + 1.0f; }

struct HandTween {
    float start, end, duration, elapsed;
};

void BM_HandLoop(benchmark::State& state) {
    std::vector<HandTween> tweens(kTweens);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) tweens[i] = {0.0f, EndOf(i), DurationOf(i), 0.0f};
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            HandTween& t = tweens[i];
            t.elapsed += kFrame;
            // Subtracting the duration keeps the overshoot. One subtraction is enough, since a
            // frame of 0.016 s is far shorter than the shortest duration of 100 s.
            if (t.elapsed >= t.duration) t.elapsed -= t.duration;
            float p = t.elapsed / t.duration;
            float u = 1 - p;
            // Out-cubic: at p = 0.5, u is 0.5 and the value is 1 - 0.125 = 0.875 of the way from
            // start to end.
            values[i] = t.start + (t.end - t.start) * (1 - u * u * u);
        }
        // Nothing reads the values, so without these two calls the compiler could drop the work
        // being timed.
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
}

// Summed over every measured frame of every repetition, so that one allocation in a thousand
// frames still shows.
long g_engineAllocations = 0;
long g_engineFrames = 0;

// The timed call is a whole world step, not the tween pass alone.
void BM_EngineTweens(benchmark::State& state) {
    hs::World world;
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        // The setters keep pointers into the vector, so it must not grow once the tweens exist.
        float* v = &values[i];
        hs::Tween::To(world, [v] { return *v; }, [v](float x) { *v = x; }, EndOf(i), DurationOf(i))
            .SetEase(hs::Ease::OutCubic)
            .SetLoops(-1);
    }
    world.Step(kFrame);  // warm: every tween has begun to move
    // Read after the warm step, so that allocations made by set-up and by the first frame stay out
    // of the count.
    long allocations = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.Step(kFrame);
        ++frames;
        benchmark::DoNotOptimize(values.data());
    }
    // Added rather than assigned, because the library calls this function several times, including
    // trial runs that look for an iteration count.
    g_engineAllocations += g_allocations.load() - allocations;
    g_engineFrames += frames;
    state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - allocations) / (frames ? frames : 1);
    // A finished tween would make later frames cheaper, so the run becomes an error, and the
    // reporter below leaves errors out.
    if (world.System<hs::TweenSystem>().ActiveCount() != static_cast<size_t>(kTweens))
        state.SkipWithError("tweens ended while measured");
}

void BM_Tweeny(benchmark::State& state) {
    using T = tweeny::tween<float>;
    std::vector<T> tweens;
    tweens.reserve(kTweens);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        // tweeny counts in whole milliseconds, so 100 s becomes 100000.
        T t = tweeny::from(0.0f)
                     .to(EndOf(i))
                     .during(static_cast<uint32_t>(DurationOf(i) * 1000))
                     .via(tweeny::easing::cubicOut);
        t.onStep([v](float x) {
            *v = x;
            // Returning true would make tweeny drop the callback after its first step.
            return false;
        });
        tweens.push_back(std::move(t));
    }
    // The integer type matters: tweeny's float overload of step takes a share of progress, not a
    // time.
    const int32_t frameMs = static_cast<int32_t>(kFrame * 1000);
    for (auto _ : state) {
        for (auto& t : tweens) t.step(frameMs);
        benchmark::DoNotOptimize(values.data());
    }
}

// The fastest of several runs: on a busy machine the other runs measure the neighbours.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// The reporter looks for the statistic by the name "min"; under another name the summary at the
// end would not be printed.
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_EngineTweens)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Tweeny)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", Fastest);

// Keeps each benchmark's fastest time per frame so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                nsPerFrame[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    // Keyed by the bare function name, without the repetition suffix. Times are in each
    // benchmark's display unit, microseconds for all three, so the ratios hold only while the
    // units agree.
    std::map<std::string, double> nsPerFrame;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.nsPerFrame;
    // A filter on the command line can leave a benchmark out. The check then skips the summary, as
    // indexing the map would insert a zero and divide by it.
    if (t.count("BM_HandLoop") && t.count("BM_EngineTweens") && t.count("BM_Tweeny")) {
        // The two ratios point opposite ways. With 15 us by hand, 30 us for the engine and 150 us
        // for tweeny they are 2.00x and 5.00x, and both targets are met.
        double vsHand = t["BM_EngineTweens"] / t["BM_HandLoop"];
        double vsTweeny = t["BM_Tweeny"] / t["BM_EngineTweens"];
        std::printf("\n%d float tweens, one %.0f ms frame (fastest of the repetitions):\n", kTweens, kFrame * 1000);
        std::printf("  engine / hand loop : %.2fx   (target at most 2.5x)  %s\n", vsHand,
                    vsHand <= 2.5 ? "met" : "MISSED");
        std::printf("  tweeny / engine    : %.2fx   (target at least 4x)   %s\n", vsTweeny,
                    vsTweeny >= 4 ? "met" : "MISSED");
        // The verdict tests the total, not this average: one allocation in 1,000 frames prints
        // 0.001 and counts as missed.
        double perFrame = g_engineFrames ? static_cast<double>(g_engineAllocations) / static_cast<double>(g_engineFrames) : 0;
        std::printf("  heap allocations per warm engine frame: %g (%ld in %ld frames)   (target 0)  %s\n", perFrame,
                    g_engineAllocations, g_engineFrames, g_engineAllocations == 0 ? "met" : "MISSED");
    }
    // A missed target shows only in the printed text; the exit code stays 0.
    return 0;
}
