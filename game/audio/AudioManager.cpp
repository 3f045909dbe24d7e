#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/core/ServiceInstance.h"

namespace hs {

Ref<AudioManager> AudioManager::instance;

AudioManager& AudioManager::Instance(World& world) {
    return ServiceInstance<AudioManager>(world, instance, "SYS Audio Manager");
}

void AudioManager::OnCreate() {
    instance = Ref<AudioManager>(this);
    idleAudioUnits.clear();
}

void AudioManager::WriteVolume(const char* parameter, float v) {
    if (audioMixer) audioMixer->SetFloat(parameter, -70.0f + 70.0f * std::clamp(v, 0.0f, 1.0f));
}

void AudioManager::SetMusicVolume(float v) {
    musicVolume = v;
    WriteVolume("Music Volume", v);
    WriteVolume("Overlay Music Volume", v);
}

void AudioManager::SetSfxVolume(float v) {
    sfxVolume = v;
    WriteVolume("Sound FX Volume", v);
    WriteVolume("UI Volume", v);
}

void AudioManager::SetEnvVolume(float v) {
    envVolume = v;
    WriteVolume("Env Volume", v);
}

AudioUnit* AudioManager::Play(std::shared_ptr<const AudioData> audioData, Vec3 position, float volume) {
    if (!audioData) return nullptr;
    AudioUnit* unit = GetIdleAudioUnit();
    unit->SetAudioData(std::move(audioData));
    unit->SetVolume(volume);
    unit->SetPosition(position);
    unit->SetIsPlaying(true);
    return unit;
}

AudioUnit* AudioManager::Play(const std::string& name) {
    const AudioData* data = category ? (*category)[name] : nullptr;
    return data ? Play(data->Shared(), Vec3(), 1.0f) : nullptr;
}

AudioUnit* AudioManager::GetIdleAudioUnit() {
    if (enableRecycle) {
        while (!idleAudioUnits.empty()) {
            Ref<AudioUnit> unit = idleAudioUnits.front();
            idleAudioUnits.pop_front();
            if (unit && !unit->Owner().IsDestroyRequested()) return unit.Get();
        }
    }
    SceneObject* root = audioUnitPrefab ? audioUnitPrefab.Instantiate(GetWorld()) : nullptr;
    AudioUnit* unit = root ? root->GetComponent<AudioUnit>() : nullptr;
    if (!unit) {
        // A missing or broken voice template was logged by the loader; a bare voice keeps
        // sounds playing rather than handing callers nothing.
        if (!root) root = &GetWorld().CreateObject("Audio Unit");
        if (!root->GetComponent<SoundSource>()) root->AddComponent<SoundSource>();
        unit = &root->AddComponent<AudioUnit>();
    }
    audioUnits.emplace_back(unit);
    return unit;
}

void AudioManager::PlayQueued(Vec3 position, std::shared_ptr<const AudioData> audioData, float volume) {
    // Compared as signed counts: a negative limit from data drops every request.
    if (static_cast<int64_t>(playQueue.size()) > static_cast<int64_t>(playQueueMaxLength)) return;
    playQueue.push_back(PlayQueueInfo{Vec2(position.x, position.y), std::move(audioData), volume});
}

void AudioManager::OnUpdate() {
    if (playQueue.empty()) return;
    playQueueTimer += GetTime().deltaTime;
    if (playQueueTimer >= playQueueGap) {
        playQueueTimer = 0;
        PlayQueueInfo info = playQueue.front();
        playQueue.pop_front();
        Play(info.audioData, Vec3(info.pos.x, info.pos.y, 0), info.volume);
    }
}

HS_COMPONENT(AudioManager) {
    type.Field("category", &AudioManager::category);
    type.Field("enableRecycle", &AudioManager::enableRecycle);
    type.Field("playingArea", &AudioManager::playingArea);
    type.Field("idleArea", &AudioManager::idleArea);
    type.Field("audioMixer", &AudioManager::audioMixer);
    type.Field("soundFxMixerGroup", &AudioManager::soundFxMixerGroup);
    type.Field("uiMixerGroup", &AudioManager::uiMixerGroup);
    type.Field("bgmMixerGroup", &AudioManager::bgmMixerGroup);
    type.Field("overlayBgmMixerGroup", &AudioManager::overlayBgmMixerGroup);
    type.Field("envMixerGroup", &AudioManager::envMixerGroup);
    type.Field("audioUnitPrefab", &AudioManager::audioUnitPrefab);
    type.Field("playQueueGap", &AudioManager::playQueueGap);
    type.Field("playQueueMaxLength", &AudioManager::playQueueMaxLength);
}

} // namespace hs
