#include "engine/services/Haptics.h"

#include "engine/core/Log.h"

namespace hs {

namespace {

// The record keeps the last kKept of each, oldest first: a long session taps on without the
// record growing, and a full record drops its oldest entry in place.
struct Record {
    Record() {
        requests.reserve(Haptics::kKept);
        vibrations.reserve(Haptics::kKept);
    }
    std::vector<Haptics::Request> requests;
    std::vector<HapticTypes> vibrations;
};

// Made at start-up, so a first pattern played in the middle of a game allocates nothing.
Record gRecord;

template <class T> void Keep(std::vector<T>& record, const T& entry) {
    if (record.size() >= Haptics::kKept) record.erase(record.begin());
    record.push_back(entry);
}

} // namespace

void Haptics::Play(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble, const Component* coroutineSupport,
                   int controllerID) {
    Keep(gRecord.requests, Request{type, defaultToRegularVibrate, allowRumble, coroutineSupport, controllerID});
    if (type == HapticTypes::None) return;
    Keep(gRecord.vibrations, type);
    Log::Verbose("haptics: ", HapticTypesName(type));
}

const std::vector<Haptics::Request>& Haptics::Requests() { return gRecord.requests; }
const std::vector<HapticTypes>& Haptics::Vibrations() { return gRecord.vibrations; }

void Haptics::Reset() {
    gRecord.requests.clear();
    gRecord.vibrations.clear();
}

} // namespace hs
