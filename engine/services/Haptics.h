#pragma once
// Haptics stand-in. The desktop has nothing to vibrate, so a played pattern is recorded (and
// printed as a verbose log line); pattern None is recorded as a request but makes no vibration.
// In a phone's browser each recorded pattern also vibrates the phone (navigator.vibrate).
// Process-wide, like the package it stands in for; tests read and reset the record, which holds
// the last kKept calls (older ones are dropped, so it never grows while a game goes on).
#include <cstddef>
#include <vector>

#include "engine/services/HapticTypes.h"

namespace hs {

class Component;

class Haptics {
public:
    Haptics() = delete;

    static constexpr size_t kKept = 64;

    struct Request {
        HapticTypes type;
        bool defaultToRegularVibrate;
        bool allowRumble;
        const Component* coroutineSupport;
        int controllerID;
    };

    static void Play(HapticTypes type, bool defaultToRegularVibrate = false, bool allowRumble = false,
                     const Component* coroutineSupport = nullptr, int controllerID = -1);

    // The last kKept Play calls, oldest first.
    static const std::vector<Request>& Requests();
    // The last kKept patterns that made the device vibrate: every request but None.
    static const std::vector<HapticTypes>& Vibrations();
    static void Reset();
};

} // namespace hs
