#pragma once
// Lets scene data react to a moment of the game: when `gameEvent` is broadcast on the bus
// (optionally only during one stage), `onEvent` is invoked, at once or `delay` seconds of
// scaled time later. Levels wire shots, markers and widgets to the game's moments with it
// instead of code. For events that carry an index (a card, a disguise), only a real index
// counts: the -1 that clears the hiding spots is no moment of its own. While a delayed
// reaction is pending, the event's repeats are not counted.
// The component owns its bus listener for the span of its life.
#include "engine/core/Component.h"
#include "engine/data/EditorEvent.h"
#include "game/core/EventDefine.h"

namespace hs {

class Transform;

class FXOnGameEvent : public Component {
public:
    EventDefine gameEvent = EventDefine::ChaseStart;
    int stage = 0;      // 0: any stage; otherwise only while the level is at this stage
    float delay = 0;    // seconds of scaled time from the event to onEvent
    EditorEvent onEvent;

    bool Pending() const { return pending_; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Heard();
    void HeardIndex(int index);
    void HeardTransform(Transform* t);
    bool pending_ = false;
    float wait_ = 0;
};

} // namespace hs
