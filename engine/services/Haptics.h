#pragma once
// Haptics stand-in. The desktop has nothing to vibrate, so a played pattern is recorded (and
// printed as a verbose log line); pattern None is recorded as a request but makes no vibration.
// In a phone's browser each recorded pattern also vibrates the phone (navigator.vibrate).
// One per world; tests read and reset the record, which holds the last kKept calls (older ones
// are dropped, so it never grows while a game goes on). Its room is made with the system, so a
// world that plays patterns makes it as its scene loads (the haptic manager does).
#include <cstddef>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/services/HapticTypes.h"

namespace hs {

class Component;

class Haptics final : public WorldSystem {
public:
    explicit Haptics(World& world);
    static Haptics& Of(World& world);
    FrameStage Stage() const override { return FrameStage::Sequences; }

    static constexpr size_t kKept = 64;

    struct Request {
        HapticTypes type;
        bool defaultToRegularVibrate;
        bool allowRumble;
        const Component* coroutineSupport;
        int controllerID;
    };

    void Play(HapticTypes type, bool defaultToRegularVibrate = false, bool allowRumble = false,
                     const Component* coroutineSupport = nullptr, int controllerID = -1);

    // The last kKept Play calls, oldest first.
    const std::vector<Request>& Requests() const { return requests_; }
    // The last kKept patterns that made the device vibrate: every request but None.
    const std::vector<HapticTypes>& Vibrations() const { return vibrations_; }
    void Reset();

private:
    // Oldest first: a long session taps on without the record growing, and a full record
    // drops its oldest entry in place.
    std::vector<Request> requests_;
    std::vector<HapticTypes> vibrations_;
};

} // namespace hs
