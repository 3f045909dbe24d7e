// One trigger touched by N solid colliders: all N on one object (the shape a scene file takes
// to carry many colliders within its object bound) or each on an object of its own. Two costs:
//
//   Frame   two physics frames while the crowd rests in the trigger and a walker's collider
//           is switched off for one and on for the next (as a runner hiding does), so a
//           contact starts and the world sorts out again which collider rides which body;
//   Starts  the same with the trigger itself switched off and on, so that all N contacts
//           start in one step and are delivered.
//
// per_collider is the time divided by N: flat from 1,000 to 20,000 colliders when the cost is
// linear in what touches the trigger, and the fitted complexity says the same from one run.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

namespace {

class ContactCount : public hs::Component {
public:
    long count = 0;
    void OnTriggerContact(hs::Collider&) override { ++count; }
};

constexpr float kStep = 0.02f;  // one physics step per frame

struct Crowd {
    hs::World world;
    hs::BoxCollider* gate = nullptr;
    hs::BoxCollider* walker = nullptr;
    ContactCount* counter = nullptr;

    Crowd(long n, bool ownObjects) {
        auto& g = world.CreateObject("Gate");
        gate = &g.AddComponent<hs::BoxCollider>();
        gate->isTrigger = true;
        gate->size = {300, 10, 300};
        counter = &g.AddComponent<ContactCount>();
        hs::SceneObject& holder = world.CreateObject("Crowd");
        for (long k = 0; k < n; ++k) {
            hs::Vec3 at{-140.0f + 2.0f * static_cast<float>(k % 141), 0, -140.0f + 2.0f * static_cast<float>(k / 141 % 141)};
            hs::SceneObject& o = ownObjects ? world.CreateObject("Box", &holder.GetTransform()) : holder;
            auto& box = o.AddComponent<hs::BoxCollider>();
            if (ownObjects) o.GetTransform().SetLocalPosition(at);
            else box.center = at;
        }
        auto& w = world.CreateObject("Walker");
        walker = &w.AddComponent<hs::BoxCollider>();
        w.GetTransform().SetPosition({0.5f, 0, 0.5f});
        w.AddComponent<ContactCount>();
        world.Step(kStep);  // the crowd's own contacts start here, outside the timing
    }
};

// Switches the walker's collider (a contact a frame) or the trigger itself (the whole crowd's
// contacts at once) off and on, a step each way.
void RunCrowd(benchmark::State& state, bool switchTrigger) {
    const long n = state.range(0);
    auto crowd = std::make_unique<Crowd>(n, state.range(1) != 0);
    hs::BoxCollider* switched = switchTrigger ? crowd->gate : crowd->walker;
    const long before = crowd->counter->count;
    for (auto _ : state) {
        switched->SetEnabled(false);
        crowd->world.Step(kStep);
        switched->SetEnabled(true);
        crowd->world.Step(kStep);
    }
    const long each = switchTrigger ? n + 1 : 1;
    if (crowd->counter->count - before != each * static_cast<long>(state.iterations())) state.SkipWithError("contacts were missed");
    state.SetComplexityN(n);
    state.counters["per_collider"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TriggerCrowd_Frame(benchmark::State& state) { RunCrowd(state, false); }
void BM_TriggerCrowd_Starts(benchmark::State& state) { RunCrowd(state, true); }

// Each kind of crowd is fitted on its own: the complexity says how one cost grows with N.
void Register(const char* name, void (*run)(benchmark::State&), benchmark::TimeUnit unit) {
    for (long ownObjects : {0, 1})
        benchmark::RegisterBenchmark(name, run)
            ->ArgNames({"colliders", "own_objects"})
            ->ArgsProduct({{1000, 4000, 20000}, {ownObjects}})
            ->Unit(unit)
            ->Complexity();
}

} // namespace

int main(int argc, char** argv) {
    Register("BM_TriggerCrowd_Frame", BM_TriggerCrowd_Frame, benchmark::kMicrosecond);
    Register("BM_TriggerCrowd_Starts", BM_TriggerCrowd_Starts, benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
