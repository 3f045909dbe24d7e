// Broadcast cost of the event bus against a plain loop over the same delegates and against two
// common signal libraries, measured side by side in one run: at 1, 8 and 64 listeners that
// share one method (the cards of a row), and at 8 and 64 listeners each with a handler of its
// own (the components of a level, each listening its own way). Prints the ratios and the heap
// allocations per broadcast (global operator new is counted here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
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

// A listener with a little work that the optimiser cannot drop. OnOwn<I> are as many different
// handlers, each its own function (the constants keep the compiler from folding them into one).
struct Sink {
    uint64_t sum = 0;
    void On(int v) { sum += static_cast<uint64_t>(v); }
    template <int I> void OnOwn(int v) { sum += static_cast<uint64_t>(v) * (I + 1) + I; }
};

constexpr int kMostHandlers = 64;

// Calls f(std::integral_constant<int, I>) for I = 0 .. n-1, n at most kMostHandlers: each
// listener of the different-handler cases gets handler I.
template <class F, int... I> void ForHandlers(int64_t n, F&& f, std::integer_sequence<int, I...>) {
    ((I < n ? f(std::integral_constant<int, I>{}) : void()), ...);
}
template <class F> void ForHandlers(int64_t n, F&& f) {
    ForHandlers(n, f, std::make_integer_sequence<int, kMostHandlers>{});
}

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

// One delegate per sink: all of Sink::On, or each sink's own handler.
template <bool Different> std::vector<CallBack<int>> Delegates(Sinks& sinks) {
    std::vector<CallBack<int>> delegates;
    if constexpr (Different) {
        ForHandlers(static_cast<int64_t>(sinks.all.size()), [&](auto i) {
            delegates.push_back(CallBack<int>::Connect<&Sink::OnOwn<decltype(i)::value>>(&sinks.all[i]));
        });
    } else {
        for (Sink& s : sinks.all) delegates.push_back(CallBack<int>::Connect<&Sink::On>(&s));
    }
    return delegates;
}

template <bool Different> void DelegateLoop(benchmark::State& state) {
    Sinks sinks(state.range(0));
    std::vector<CallBack<int>> delegates = Delegates<Different>(sinks);
    int arg = 1;
    size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        for (const auto& d : delegates) d(arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    benchmark::DoNotOptimize(sinks.Total());
}

template <bool Different> void Bus(benchmark::State& state) {
    Sinks sinks(state.range(0));
    std::vector<CallBack<int>> listeners = Delegates<Different>(sinks);
    for (const auto& l : listeners) EventCenter::AddListener(EventDefine::ShowMask, l);
    int arg = 1;
    size_t before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        EventCenter::Broadcast(EventDefine::ShowMask, arg);
        benchmark::ClobberMemory();
    }
    SetAllocationCounter(state, before);
    for (const auto& l : listeners) EventCenter::RemoveListener(EventDefine::ShowMask, l);
    benchmark::DoNotOptimize(sinks.Total());
}

#if HS_BENCH_SIGNALS2
template <bool Different> void Signals2(benchmark::State& state) {
    Sinks sinks(state.range(0));
    boost::signals2::signal<void(int)> signal;
    if constexpr (Different) {
        ForHandlers(state.range(0), [&](auto i) {
            Sink& s = sinks.all[i];
            signal.connect([&s](int v) { s.OnOwn<decltype(i)::value>(v); });
        });
    } else {
        for (Sink& s : sinks.all) signal.connect([&s](int v) { s.On(v); });
    }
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
template <bool Different> void SigCxx(benchmark::State& state) {
    Sinks sinks(state.range(0));
    sigc::signal<void(int)> signal;
    if constexpr (Different) {
        ForHandlers(state.range(0), [&](auto i) {
            signal.connect(sigc::mem_fun(sinks.all[i], &Sink::OnOwn<decltype(i)::value>));
        });
    } else {
        for (Sink& s : sinks.all) signal.connect(sigc::mem_fun(s, &Sink::On));
    }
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

// "Same": every listener has the same method; "Different": each has a handler of its own.
#define HS_BUS_CASES(fn)                                                                                       \
    BENCHMARK_TEMPLATE(fn, false)->Name(#fn "/Same")->Arg(1)->Arg(8)->Arg(64)->Repetitions(kRepetitions);      \
    BENCHMARK_TEMPLATE(fn, true)->Name(#fn "/Different")->Arg(8)->Arg(64)->Repetitions(kRepetitions)
HS_BUS_CASES(DelegateLoop);
HS_BUS_CASES(Bus);
#if HS_BENCH_SIGNALS2
HS_BUS_CASES(Signals2);
#endif
#if HS_BENCH_SIGCXX
HS_BUS_CASES(SigCxx);
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto t = [&](const std::string& name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    bool allMet = true;
    auto check = [&](const char* what, double value, bool met) {
        std::printf("  %-46s %8.2f  %s\n", what, value, met ? "ok" : "MISSED");
        allMet = allMet && met;
    };
    std::printf("\nratios (time of the bus / time of the other; lower is faster):\n");
    struct Row {
        const char* kind;
        int n;
        double loopTarget;   // bus / delegate loop at most this; 0: no target
        bool libraryTargets;  // at least 10x Signals2 and 3x libsigc++
    };
    const Row rows[] = {{"Same", 1, 0, false},      {"Same", 8, 1.5, true},       {"Same", 64, 1.1, false},
                        {"Different", 8, 0, true}, {"Different", 64, 1.1, true}};
    for (const Row& row : rows) {
        std::string a = std::string("/") + row.kind + "/" + std::to_string(row.n);
        double bus = t("Bus" + a), loop = t("DelegateLoop" + a);
        if (bus <= 0 || loop <= 0) continue;
        std::printf(" %d listener%s, %s: bus %.2f ns, delegate loop %.2f ns\n", row.n, row.n == 1 ? "" : "s",
                    std::string(row.kind) == "Same" ? "one method" : "a handler each", bus, loop);
        char what[64];
        double vsLoop = bus / loop;
        if (row.loopTarget > 0) std::snprintf(what, sizeof what, "bus / delegate loop (target <= %.1f)", row.loopTarget);
        else std::snprintf(what, sizeof what, "bus / delegate loop");
        check(what, vsLoop, row.loopTarget <= 0 || vsLoop <= row.loopTarget);
        if (double s2 = t("Signals2" + a); s2 > 0) {
            double speedup = s2 / bus;
            check(row.libraryTargets ? "Signals2 / bus (target >= 10)" : "Signals2 / bus", speedup,
                  !row.libraryTargets || speedup >= 10);
        }
        if (double sc = t("SigCxx" + a); sc > 0) {
            double speedup = sc / bus;
            check(row.libraryTargets ? "libsigc++ / bus (target >= 3)" : "libsigc++ / bus", speedup,
                  !row.libraryTargets || speedup >= 3);
        }
        double allocs = reporter.allocs["Bus" + a];
        check("heap allocations per bus broadcast (target 0)", allocs, allocs == 0);
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
