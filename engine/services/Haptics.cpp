#include "engine/services/Haptics.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace hs {

namespace {

template <class T> void Keep(std::vector<T>& record, const T& entry) {
    if (record.size() >= Haptics::kKept) record.erase(record.begin());
    record.push_back(entry);
}

#if defined(__EMSCRIPTEN__)
EM_JS(void, hs_vibrate, (int a, int b, int c, int d, int e), {
    // Before the page's first tap the browser refuses (and says so in the console).
    if (!navigator.vibrate || (navigator.userActivation && !navigator.userActivation.hasBeenActive)) return;
    const pattern = [a, b, c, d, e].filter((ms) => ms > 0);
    navigator.vibrate(pattern.length === 1 ? pattern[0] : pattern);
});

// A phone's browser vibrates: each pattern as on/off milliseconds, the impacts one pulse of
// their weight. Nothing vibrates before the page's first tap, nor where the browser cannot.
void Vibrate(HapticTypes type) {
    static constexpr struct {
        HapticTypes type;
        int ms[5];
    } kPatterns[] = {
        {HapticTypes::Selection, {8}},           {HapticTypes::Success, {20, 80, 40}},
        {HapticTypes::Warning, {30, 60, 30}},    {HapticTypes::Failure, {40, 60, 40, 60, 60}},
        {HapticTypes::LightImpact, {12}},        {HapticTypes::MediumImpact, {20}},
        {HapticTypes::HeavyImpact, {35}},        {HapticTypes::RigidImpact, {15}},
        {HapticTypes::SoftImpact, {25}},
    };
    for (const auto& p : kPatterns)
        if (p.type == type) {
            hs_vibrate(p.ms[0], p.ms[1], p.ms[2], p.ms[3], p.ms[4]);
            return;
        }
}
#endif

} // namespace

Haptics::Haptics(World& world) : WorldSystem(world) {
    requests_.reserve(kKept);
    vibrations_.reserve(kKept);
}

Haptics& Haptics::Of(World& world) { return world.System<Haptics>(); }

void Haptics::Play(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble, const Component* coroutineSupport,
                   int controllerID) {
    Keep(requests_, Request{type, defaultToRegularVibrate, allowRumble, coroutineSupport, controllerID});
    if (type == HapticTypes::None) return;
    Keep(vibrations_, type);
    Log::Verbose("haptics: ", HapticTypesName(type));
#if defined(__EMSCRIPTEN__)
    Vibrate(type);
#endif
}

void Haptics::Reset() {
    requests_.clear();
    vibrations_.clear();
}

} // namespace hs
