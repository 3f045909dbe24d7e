// One recorded frame holding N pointer events (taps on the first card, down and up in turn),
// read from its tape and played into the shipped level. The tape reader holds a frame to 1,000
// events, since the game work each tap starts grows with what the frame already started; up to
// that bound the fitted complexity and the time per event show how a frame's cost grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/InputTape.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Display.h"

namespace {

std::string WriteTape(long events) {
    std::string path = (std::filesystem::temp_directory_path() / ("hs-bench-flood-" + std::to_string(events) + ".jsonl")).string();
    std::ofstream out(path);
    out << R"({"format":"hideseek-input","version":1,"seed":1,"level":"Level1"})" << '\n';
    out << R"({"dt":0.016667,"display":[540,960,540,960],"pointers":[)";
    for (long i = 0; i < events; ++i) out << (i ? "," : "") << (i % 2 ? R"(["up",270.0,130.0,0])" : R"(["down",270.0,130.0,0])");
    out << "]}\n";
    return path;
}

void BM_PointerFloodFrame(benchmark::State& state) {
    long events = state.range(0);
    std::string path = WriteTape(events);
    for (auto _ : state) {
        state.PauseTiming();
        hs::World world(hs::WorldSettings{.dataDir = HS_SOURCE_DATA_DIR});
        hs::SceneLoader::Install(world);
        world.System<hs::Display>().SetSize(540, 960);
        if (!world.LoadSceneNow("Level1")) {
            state.SkipWithError("the shipped level cannot be loaded");
            break;
        }
        for (int f = 0; f < 30; ++f) world.Step(1.0f / 60);
        state.ResumeTiming();

        std::string error;
        auto tape = hs::app::ReadTape(path, error);
        if (!tape) {
            state.SkipWithError(error.c_str());
            break;
        }
        hs::app::InputReplayer replayer(std::move(*tape));
        world.SetFrameTap(&replayer);
        world.Step(1.0f / 60);
        world.SetFrameTap(nullptr);
    }
    std::filesystem::remove(path);
    state.SetComplexityN(events);
    state.counters["per_event"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PointerFloodFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
