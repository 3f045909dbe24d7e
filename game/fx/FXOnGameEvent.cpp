/*
 * Turns a broadcast on the event bus into a call of onEvent. OnCreate registers the handler whose
 * parameters fit the event, and OnDestroy removes the same one. The handlers with an argument lead
 * into Heard, which checks the stage and either invokes at once or starts a wait that OnUpdate
 * counts down.
 */
#include "game/fx/FXOnGameEvent.h"

#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"

namespace hs {

namespace {
enum class Payload { None, Index, Transform };

// Adding and removing both choose their handler here, so gameEvent must not change between
// OnCreate and OnDestroy.
Payload PayloadOf(EventDefine e) {
    switch (e) {
        case EventDefine::ShowMask:
        case EventDefine::ShowTransform: return Payload::Index;
        case EventDefine::PlayerFind: return Payload::Transform;
        default: return Payload::None;
    }
}
} // namespace

void FXOnGameEvent::OnCreate() {
    switch (PayloadOf(gameEvent)) {
        case Payload::None: EventCenter::AddListener(gameEvent, CallBack<>::Connect<&FXOnGameEvent::Heard>(this)); break;
        case Payload::Index: EventCenter::AddListener(gameEvent, CallBack<int>::Connect<&FXOnGameEvent::HeardIndex>(this)); break;
        case Payload::Transform:
            EventCenter::AddListener(gameEvent, CallBack<Transform*>::Connect<&FXOnGameEvent::HeardTransform>(this));
            break;
    }
}

void FXOnGameEvent::OnDestroy() {
    switch (PayloadOf(gameEvent)) {
        case Payload::None: EventCenter::RemoveListener(gameEvent, CallBack<>::Connect<&FXOnGameEvent::Heard>(this)); break;
        case Payload::Index:
            EventCenter::RemoveListener(gameEvent, CallBack<int>::Connect<&FXOnGameEvent::HeardIndex>(this));
            break;
        case Payload::Transform:
            EventCenter::RemoveListener(gameEvent, CallBack<Transform*>::Connect<&FXOnGameEvent::HeardTransform>(this));
            break;
    }
}

// The stage is checked when the event arrives, not when a delayed reaction fires. With a stage set
// and no GameManager, the event is ignored.
void FXOnGameEvent::Heard() {
    if (stage != 0) {
        GameManager* gm = GameManager::_instance.Get();
        if (!gm || gm->currentSceneIndex != stage) return;
    }
    if (delay > 0) {
        // Events that repeat every frame (a catch held in place) must not put the reaction
        // off for ever: while one is pending, later ones are not counted.
        if (pending_) return;
        // With a delay of 0.5, an event at 0 s starts the wait and a repeat at 0.1 s changes
        // nothing.
        pending_ = true;
        wait_ = delay;
        return;
    }
    onEvent.Invoke();
}

void FXOnGameEvent::HeardIndex(int index) {
    if (index >= 0) Heard();
}

void FXOnGameEvent::HeardTransform(Transform*) { Heard(); }

void FXOnGameEvent::OnUpdate() {
    if (!pending_) return;
    wait_ -= GetTime().deltaTime;
    if (wait_ > 0) return;
    // Cleared before the call, so a reaction that broadcasts the same event can start a new wait.
    pending_ = false;
    onEvent.Invoke();
}

HS_COMPONENT(FXOnGameEvent) {
    type.Field("gameEvent", &FXOnGameEvent::gameEvent);
    type.Field("stage", &FXOnGameEvent::stage);
    type.Field("delay", &FXOnGameEvent::delay);
    type.Field("onEvent", &FXOnGameEvent::onEvent);
}

} // namespace hs
