// Broadcast cost of the event bus against a plain loop over the same delegates and against two
// common signal libraries, at 1, 8 and 64 listeners, measured side by side in one run. Prints
// the ratios and the heap allocations per broadcast (global operator new is counted here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/core/EventCenter.h"

#if HS_BENCH_SIGNALS2
#include <boost/signals2.hpp>
#endif
#if HS_BENCH_SIGCXX
#include <sigc++/sigc++.h>
#endif

namespace {

// Counts for the whole program, so a benchmark takes the difference between two readings around
// its loop instead of resetting it.
std::atomic<size_t> g_allocations{0};

} // namespace

// Out of line, so the compiler cannot pair an inlined new with free and warn.
[[gnu::noinline]] static void* CountedAllocate(std::size_t n) {
    // Relaxed order is enough: only the total matters, and no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, but operator new must not, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] static void CountedRelease(void* p) noexcept { std::free(p); }

// These replace the global operators for the whole program. Each form of delete here must end in
// free, because the memory comes from malloc.
void* operator new(std::size_t n) { return CountedAllocate(n); }
void* operator new[](std::size_t n) { return CountedAllocate(n); }
void operator delete(void* p) noexcept { CountedRelease(p); }
void operator delete[](void* p) noexcept { CountedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { CountedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedRelease(p); }

namespace {

using hs::CallBack;
using hs::EventCenter;
using hs::EventDefine;

// A listener with a little work that the optimiser cannot drop.
struct Sink {
    uint64_t sum = 0;
    void On(int v) { sum += static_cast<uint64_t>(v); }
};

// The vector gets its full size at construction and must not grow afterwards: delegates and slots
// hold the addresses of its elements.
struct Sinks {
    explicit Sinks(int64_t n) : all(static_cast<size_t>(n)) {}
    std::vector<Sink> all;
    uint64_t Total() const {
        uint64_t t = 0;
        for (const Sink& s : all) t += s.sum;
        return t;
    }
};

// Call this straight after the timed loop, before anything else allocates, or that would be
// charged to the broadcasts. 500 allocations over 1000 iterations give 0.5.
void SetAllocationCounter(benchmark::State& state, size_t before) {
    state.counters["allocs/broadcast"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

// The baseline: the same delegates as Bus uses, called from a plain vector, so the ratio shows
// what the bus adds.
void DelegateLoop(benchmark::State& state) {
    Sinks sinks(state.range(0));
    std::vector<CallBack<int>> delegates;
    for (Sink& s : sinks.all) delegates.push_back(CallBack<int>::Connect<&Sink::On>(&s));
    int arg = 1;
    size_t before = g_allocations.load();
    for (auto _ : state) {
        // Makes the compiler treat arg as possibly changed on each pass, so the calls cannot be
        // folded for a known 1; ClobberMemory below makes the sums count as read, so their writes
        // stay inside the loop.
        benchmark::DoNotOptimize(arg);
        for (const auto& d : delegates) d(arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    benchmark::DoNotOptimize(sinks.Total());
}

// The bus is reached through static calls, so listeners outlive this function unless they are
// removed.
void Bus(benchmark::State& state) {
    Sinks sinks(state.range(0));
    for (Sink& s : sinks.all) EventCenter::AddListener(EventDefine::ShowMask, CallBack<int>::Connect<&Sink::On>(&s));
    int arg = 1;
    // Read after the listeners are added, so that registering them is not counted.
    size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        EventCenter::Broadcast(EventDefine::ShowMask, arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    // Without this, the next run would also call these listeners, whose sinks are gone by then. A
    // delegate rebuilt from the same method and object stands for the one that was added.
    for (Sink& s : sinks.all) EventCenter::RemoveListener(EventDefine::ShowMask, CallBack<int>::Connect<&Sink::On>(&s));
    benchmark::DoNotOptimize(sinks.Total());
}

#if HS_BENCH_SIGNALS2
// The signal is local and declared after the sinks, so it is destroyed before them with its slots,
// and nothing needs disconnecting.
void Signals2(benchmark::State& state) {
    Sinks sinks(state.range(0));
    boost::signals2::signal<void(int)> signal;
    for (Sink& s : sinks.all) signal.connect([&s](int v) { s.On(v); });
    int arg = 1;
    size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        signal(arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    benchmark::DoNotOptimize(sinks.Total());
}
#endif

#if HS_BENCH_SIGCXX
void SigCxx(benchmark::State& state) {
    Sinks sinks(state.range(0));
    sigc::signal<void(int)> signal;
    for (Sink& s : sinks.all) signal.connect(sigc::mem_fun(s, &Sink::On));
    int arg = 1;
    size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        signal.emit(arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    benchmark::DoNotOptimize(sinks.Total());
}
#endif

// Keeps each benchmark's fastest repetition by name ("Bus/8") for the ratio table: the
// fastest run is the one the machine disturbed least, so ratios of minima are the stable ones.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console output first, then collects the figures main needs once all
    // benchmarks are done.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregates such as mean and median arrive here as runs too; only real repetitions
            // may compete for the minimum.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.function_name + "/" + r.run_name.args;
            double time = r.GetAdjustedCPUTime();
            // Keeps the smallest time: 12, 10 and 11 ns leave 10.
            if (auto it = times.find(name); it == times.end() || time < it->second) times[name] = time;
            // Allocations keep the largest value instead, so that a single repetition that
            // allocates is enough to miss the target of 0.
            if (auto it = r.counters.find("allocs/broadcast"); it != r.counters.end())
                allocs[name] = std::max(allocs[name], it->second.value);
        }
    }
    std::map<std::string, double> times, allocs;
};

} // namespace

constexpr int kRepetitions = 7;

// Single repetitions must reach the reporter, since it skips aggregates; reporting aggregates only
// would leave the ratio table empty.
BENCHMARK(DelegateLoop)->Arg(1)->Arg(8)->Arg(64)->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
BENCHMARK(Bus)->Arg(1)->Arg(8)->Arg(64)->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
#if HS_BENCH_SIGNALS2
BENCHMARK(Signals2)->Arg(1)->Arg(8)->Arg(64)->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
#endif
#if HS_BENCH_SIGCXX
BENCHMARK(SigCxx)->Arg(1)->Arg(8)->Arg(64)->Repetitions(kRepetitions)->ReportAggregatesOnly(false);
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Gives 0 for a benchmark that did not run, because it was filtered out or its library was not
    // built in; the callers below skip such entries.
    auto t = [&](const std::string& name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    bool allMet = true;
    // Prints one row and remembers a miss for the closing line. Rows without a target pass true
    // for met.
    auto check = [&](const char* what, double value, bool met) {
        std::printf("  %-46s %8.2f  %s\n", what, value, met ? "ok" : "MISSED");
        allMet = allMet && met;
    };
    std::printf("\nratios (time of the bus / time of the other; lower is faster):\n");
    for (int n : {1, 8, 64}) {
        std::string a = "/" + std::to_string(n);
        double bus = t("Bus" + a), loop = t("DelegateLoop" + a);
        if (bus <= 0 || loop <= 0) continue;
        std::printf(" %d listener%s: bus %.2f ns, delegate loop %.2f ns\n", n, n == 1 ? "" : "s", bus, loop);
        double vsLoop = bus / loop;
        // The limit tightens as listeners grow, since the fixed cost of a broadcast is spread over
        // more calls: 12 ns against 10 is 1.2, which passes at 8 listeners but misses at 64.
        if (n == 8) check("bus / delegate loop (target <= 1.5)", vsLoop, vsLoop <= 1.5);
        else if (n == 64) check("bus / delegate loop (target <= 1.1)", vsLoop, vsLoop <= 1.1);
        else check("bus / delegate loop", vsLoop, true);
        // Here the other library's time is divided by the bus's, so higher is better: 120 ns
        // against 10 gives 12 and meets the target, which applies at 8 listeners only.
        if (double s2 = t("Signals2" + a); s2 > 0) {
            double speedup = s2 / bus;
            check(n == 8 ? "Signals2 / bus (target >= 10)" : "Signals2 / bus", speedup, n != 8 || speedup >= 10);
        }
        if (double sc = t("SigCxx" + a); sc > 0) {
            double speedup = sc / bus;
            check(n == 8 ? "libsigc++ / bus (target >= 3)" : "libsigc++ / bus", speedup, n != 8 || speedup >= 3);
        }
        double allocs = reporter.allocs["Bus" + a];
        check("heap allocations per bus broadcast (target 0)", allocs, allocs == 0);
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
