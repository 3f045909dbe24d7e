#pragma once
// One pooled voice: beside a SoundSource on its own scene object, it takes a descriptor's
// random draws, starts after the drawn delay, fades in and out, can follow a target, and hands
// itself back to the manager's pool when its sound is over. The world owns the object; the
// manager lists it and reuses it oldest first.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/data/Reflect.h"

namespace hs {

class AudioData;
class SoundSource;

class AudioUnit : public Component {
public:
    int32_t id = -1;

    const AudioData* GetAudioData() const { return audioData.get(); }
    // The voice shares the descriptor: it reads it every frame, whoever made it.
    void SetAudioData(std::shared_ptr<const AudioData> data);
    SoundSource& AudioSource();
    Transform* Target() const { return target.Get(); }
    void SetTarget(Transform* t) { target = Ref<Transform>(t); }
    float Volume();
    void SetVolume(float v);
    float Pitch() const { return pitch; }
    void SetPitch(float v);
    Vec3 Position() const { return GetTransform().Position(); }
    void SetPosition(Vec3 p) { GetTransform().SetPosition(p); }
    bool IsPlaying();
    void SetIsPlaying(bool playing);
    void Play() { SetIsPlaying(true); }
    void Stop() { SetIsPlaying(false); }
    bool IsFadingOut() const { return isFadingOut; }

    void OnUpdate() override;

private:
    HS_REFLECT_FRIEND(AudioUnit);
    void OnAudioFinishPlaying();
    void ApplyVolume();

    std::shared_ptr<const AudioData> audioData;
    Ref<SoundSource> audioSource;
    Ref<Transform> target;
    float volume = 1;
    float dataVolume = 1;
    float fadeVolumeMultiplier = 1;
    float pitch = 1;
    float dataPitch = 1;
    float playingTimer = 0;
    float fadingOutTimer = 0;
    bool isFadingOut = false;
    float curDelay = 0;
};

} // namespace hs
