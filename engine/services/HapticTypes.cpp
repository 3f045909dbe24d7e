/*
 * Uses one table of enumerators and names both for looking up a name and for registering the
 * enumeration, so the two cannot disagree.
 */
#include "engine/services/HapticTypes.h"

#include "engine/data/Reflect.h"

namespace hs {

namespace {

struct Named {
    HapticTypes type;
    const char* name;
};

// A new enumerator needs a row here; without one its name is "unknown" and it is not registered.
constexpr Named kNames[] = {
    {HapticTypes::Selection, "Selection"},     {HapticTypes::Success, "Success"},
    {HapticTypes::Warning, "Warning"},         {HapticTypes::Failure, "Failure"},
    {HapticTypes::LightImpact, "LightImpact"}, {HapticTypes::MediumImpact, "MediumImpact"},
    {HapticTypes::HeavyImpact, "HeavyImpact"}, {HapticTypes::RigidImpact, "RigidImpact"},
    {HapticTypes::SoftImpact, "SoftImpact"},   {HapticTypes::None, "None"},
};

} // namespace

const char* HapticTypesName(HapticTypes type) {
    for (const Named& n : kNames)
        if (n.type == type) return n.name;
    return "unknown";
}

HS_ENUM(HapticTypes) {
    for (const Named& n : kNames) type.Value(n.name, n.type);
}

} // namespace hs
