#include "engine/services/Haptics.h"

#include "engine/core/Log.h"

namespace hs {

namespace {

struct Record {
    std::vector<Haptics::Request> requests;
    std::vector<HapticTypes> vibrations;
};

Record& R() {
    static Record r;
    return r;
}

} // namespace

void Haptics::Play(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble, const Component* coroutineSupport,
                   int controllerID) {
    R().requests.push_back({type, defaultToRegularVibrate, allowRumble, coroutineSupport, controllerID});
    if (type == HapticTypes::None) return;
    R().vibrations.push_back(type);
    Log::Verbose("haptics: ", HapticTypesName(type));
}

const std::vector<Haptics::Request>& Haptics::Requests() { return R().requests; }
const std::vector<HapticTypes>& Haptics::Vibrations() { return R().vibrations; }

void Haptics::Reset() {
    R().requests.clear();
    R().vibrations.clear();
}

} // namespace hs
