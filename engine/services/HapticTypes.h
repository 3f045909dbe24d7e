#pragma once
// The haptic patterns the haptics service can play; UI components store one and pass it on.
#include <cstdint>

namespace hs {

enum class HapticTypes : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

// The enumerator's name ("LightImpact"), or "unknown" for a value outside the enumeration.
const char* HapticTypesName(HapticTypes type);

} // namespace hs
