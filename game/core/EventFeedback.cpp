#include "game/core/EventFeedback.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioUnit.h"
#include "game/core/EventCenter.h"
#include "game/core/HapticManager.h"

namespace hs {

void EventFeedback::Listen(bool add) {
    for (EventDefine e : events) {
        // Each event is heard with the one listener kind all its users share.
        switch (e) {
            case EventDefine::ShowMask:
            case EventDefine::ShowTransform: {
                auto cb = CallBack<int>::Connect<&EventFeedback::OnIndex>(this);
                add ? EventCenter::AddListener(e, cb) : EventCenter::RemoveListener(e, cb);
                break;
            }
            case EventDefine::PlayerFind: {
                auto cb = CallBack<Transform*>::Connect<&EventFeedback::OnTransform>(this);
                add ? EventCenter::AddListener(e, cb) : EventCenter::RemoveListener(e, cb);
                break;
            }
            default: {
                auto cb = CallBack<>::Connect<&EventFeedback::OnEvent>(this);
                add ? EventCenter::AddListener(e, cb) : EventCenter::RemoveListener(e, cb);
                break;
            }
        }
    }
}

void EventFeedback::OnCreate() {
    Listen(true);
    // The services and the sound's buffers are made with the level, not at the first moment
    // it is heard, which comes in the middle of a game.
    if (audioData) {
        AudioManager::Instance(GetWorld());
        for (const AssetRef<AudioClip>& clip : audioData->clips) GetWorld().System<AudioSystem>().Prepare(clip.Shared());
    }
    if (hapticType != HapticTypes::None) HapticManager::Instance(GetWorld());
}

void EventFeedback::OnStart() {
    if (playOnStart) Play();
}

void EventFeedback::OnDestroy() {
    Listen(false);
    // At the world's end the sound manager may be gone already; nothing is heard any more.
    if (GetWorld().IsTearingDown()) return;
    AudioUnit* unit = voice.Get();
    if (unit && audioData && audioData->loop && unit->GetAudioData() == audioData.Get() && unit->IsPlaying()) unit->Stop();
}

void EventFeedback::OnIndex(int index) {
    if (skipClear && index < 0) return;
    Play();
}

void EventFeedback::Play() {
    if (once && playCount > 0) return;
    ++playCount;
    if (audioData) {
        AudioUnit* unit = audioData->Play(GetWorld(), GetTransform().Position());
        if (unit && follow) unit->SetTarget(&GetTransform());
        voice = Ref<AudioUnit>(unit);
    }
    if (hapticType != HapticTypes::None) HapticManager::Instance(GetWorld()).Trigger(hapticType);
}

HS_COMPONENT(EventFeedback) {
    type.Field("events", &EventFeedback::events);
    type.Field("audioData", &EventFeedback::audioData);
    type.Field("hapticType", &EventFeedback::hapticType);
    type.Field("playOnStart", &EventFeedback::playOnStart);
    type.Field("once", &EventFeedback::once);
    type.Field("skipClear", &EventFeedback::skipClear);
    type.Field("follow", &EventFeedback::follow);
    type.Method("Play", &EventFeedback::Play);
}

} // namespace hs
