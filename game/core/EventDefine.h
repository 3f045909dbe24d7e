#pragma once
// The game's events. Every user of an event registers and broadcasts with the same listener
// kind: ShowMask and ShowTransform carry an int, PlayerFind the hiding spot's Transform*, the
// others nothing (CallBack<>).
#include <cstdint>

namespace hs {

enum class EventDefine : int32_t {
    ShowMask = 0,
    ShowTransform = 1,
    ChaseStart = 2,
    EnemyLeave = 3,
    EnemyRunToNextPoint = 4,
    WrongHide = 5,
    NotHide = 6,
    PlayerFind = 7,
    PlayerCatched = 8,
    Escape = 9,
    Back = 10,
};

inline constexpr int kEventDefineCount = 11;

// The enumerator's name, or null for a value outside the enumeration.
constexpr const char* EventDefineName(EventDefine e) {
    switch (e) {
        case EventDefine::ShowMask: return "ShowMask";
        case EventDefine::ShowTransform: return "ShowTransform";
        case EventDefine::ChaseStart: return "ChaseStart";
        case EventDefine::EnemyLeave: return "EnemyLeave";
        case EventDefine::EnemyRunToNextPoint: return "EnemyRunToNextPoint";
        case EventDefine::WrongHide: return "WrongHide";
        case EventDefine::NotHide: return "NotHide";
        case EventDefine::PlayerFind: return "PlayerFind";
        case EventDefine::PlayerCatched: return "PlayerCatched";
        case EventDefine::Escape: return "Escape";
        case EventDefine::Back: return "Back";
    }
    return nullptr;
}

} // namespace hs
