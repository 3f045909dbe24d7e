/*
 * Hands out voices for sounds and takes them back through lists shared with AudioUnit. Instance
 * finds or makes the manager and reserves its stock once; Play then picks a voice, loads it with a
 * descriptor and starts it. When the sound ends, the voice puts itself on the idle list, from
 * which a later Play takes it. PlayQueued only stores a request, and OnUpdate feeds those to Play
 * one at a time.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/core/ServiceInstance.h"

namespace hs {

Ref<AudioManager> AudioManager::instance;

AudioManager& AudioManager::Instance(World& world) {
    AudioManager& m = ServiceInstance<AudioManager>(world, instance, "SYS Audio Manager");
    if (!m.reserved) m.Reserve();
    return m;
}

void AudioManager::OnCreate() {
    instance = Ref<AudioManager>(this);
    idleAudioUnits.clear();
}

// The flag is set before any work, so an Instance call made while the voices are being built does
// not start a second reservation.
void AudioManager::Reserve() {
    reserved = true;
    // Without a template no spares are made, and a negative count from data is taken as zero.
    const size_t spares = audioUnitPrefab ? static_cast<size_t>(std::max(reservedAudioUnits, 0)) : 0;
    audioUnits.reserve(audioUnits.size() + spares);
    idleAudioUnits.reserve(audioUnits.capacity());
    spareAudioUnits.reserve(spares);
    // One place beyond the limit, because PlayQueued still accepts a request when the queue length
    // equals it: a limit of 4 can hold 5 entries.
    playQueue.reserve(static_cast<size_t>(std::max(playQueueMaxLength, 0)) + 1);
    // Both areas have room for every spare at once.
    if (Transform* area = playingArea.Get()) area->ReserveChildren(spares);
    if (Transform* area = idleArea.Get()) area->ReserveChildren(spares);
    for (size_t i = 0; i < spares; ++i) {
        AudioUnit* unit = MakeAudioUnit();
        unit->AudioSource().SetEnabled(false);
        unit->GetTransform().SetParent(idleArea.Get(), true);
        // Spares stay out of audioUnits until GetIdleAudioUnit first hands them out.
        spareAudioUnits.emplace_back(unit);
    }
    if (!category) return;
    AudioSystem& audio = GetWorld().System<AudioSystem>();
    auto prepare = [&](const AudioData* data) {
        if (data)
            for (const AssetRef<AudioClip>& clip : data->clips) audio.Prepare(clip.Shared());
    };
    for (const auto& data : category->audioDataList) prepare(data.Get());
    for (const auto& [name, data] : category->audioDataDictionary) prepare(data.Get());
}

// Maps 0 to 1 linearly onto -70 to 0, so 0.5 writes -35. Only the written value is clamped; the
// setters keep what they were given, and without a mixer that stored number is all that changes.
void AudioManager::WriteVolume(const char* parameter, float v) {
    if (audioMixer) audioMixer->SetFloat(parameter, -70.0f + 70.0f * std::clamp(v, 0.0f, 1.0f));
}

void AudioManager::SetMusicVolume(float v) {
    musicVolume = v;
    WriteVolume("Music Volume", v);
    WriteVolume("Overlay Music Volume", v);
}

// Interface sounds have no setting of their own and follow this one.
void AudioManager::SetSfxVolume(float v) {
    sfxVolume = v;
    WriteVolume("Sound FX Volume", v);
    WriteVolume("UI Volume", v);
}

void AudioManager::SetEnvVolume(float v) {
    envVolume = v;
    WriteVolume("Env Volume", v);
}

// The descriptor must be set before the start, because SetIsPlaying returns early without one and
// uses the drawn clip, pitch and loop flag to schedule the finish. The returned voice belongs to
// the caller's sound only until it ends; after that it is reused or destroyed.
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
    return data ? Play(data->Held(), Vec3(), 1.0f) : nullptr;
}

// Tries finished voices first, then unused spares, then makes a new one. Handles that are dead or
// whose object is about to be destroyed are dropped on the way. With recycling off the idle list
// is skipped, but spares are still used up.
AudioUnit* AudioManager::GetIdleAudioUnit() {
    auto usable = [](const Ref<AudioUnit>& unit) { return unit && !unit->Owner().IsDestroyRequested(); };
    if (enableRecycle) {
        while (!idleAudioUnits.empty()) {
            // Copied before the erase, which would otherwise remove the handle being read. It is
            // not added to audioUnits, where it has been since its first use.
            Ref<AudioUnit> unit = idleAudioUnits.front();
            idleAudioUnits.erase(idleAudioUnits.begin());
            if (usable(unit)) return unit.Get();
        }
    }
    while (!spareAudioUnits.empty()) {
        Ref<AudioUnit> unit = spareAudioUnits.back();
        spareAudioUnits.pop_back();
        if (!usable(unit)) continue;
        audioUnits.push_back(unit);
        return unit.Get();
    }
    AudioUnit* unit = MakeAudioUnit();
    audioUnits.emplace_back(unit);
    // The idle list can then take back every voice without growing.
    if (idleAudioUnits.capacity() < audioUnits.capacity()) idleAudioUnits.reserve(audioUnits.capacity());
    return unit;
}

// Leaves listing the voice to the caller, since spares and voices in use go to different lists. A
// template object that lacks an AudioUnit is kept and given the missing components.
AudioUnit* AudioManager::MakeAudioUnit() {
    SceneObject* root = audioUnitPrefab ? audioUnitPrefab.Instantiate(GetWorld()) : nullptr;
    AudioUnit* unit = root ? root->GetComponent<AudioUnit>() : nullptr;
    if (!unit) {
        // A missing or broken voice template was logged by the loader; a bare voice keeps
        // sounds playing rather than handing callers nothing.
        if (!root) root = &GetWorld().CreateObject("Audio Unit");
        if (!root->GetComponent<SoundSource>()) root->AddComponent<SoundSource>();
        unit = &root->AddComponent<AudioUnit>();
    }
    return unit;
}

void AudioManager::PlayQueued(Vec3 position, std::shared_ptr<const AudioData> audioData, float volume) {
    // Compared as signed counts: a negative limit from data drops every request.
    if (static_cast<int64_t>(playQueue.size()) > static_cast<int64_t>(playQueueMaxLength)) return;
    // Only x and y are kept, so a request at (3, 4, 5) is played at (3, 4, 0). A null descriptor
    // still takes a place and a turn, though Play then starts nothing.
    playQueue.push_back(PlayQueueInfo{Vec2(position.x, position.y), std::move(audioData), volume});
}

// Starts at most one request per frame. The timer advances only while something waits and restarts
// from zero: with a gap of 0.1 and frames of 0.04 it reaches 0.12 on the third frame, plays, and
// drops the extra 0.02. A gap of zero gives one sound every frame.
void AudioManager::OnUpdate() {
    if (playQueue.empty()) return;
    playQueueTimer += GetTime().deltaTime;
    if (playQueueTimer >= playQueueGap) {
        playQueueTimer = 0;
        // Moved out first, so the request is off the queue before its sound starts.
        PlayQueueInfo info = std::move(playQueue.front());
        playQueue.erase(playQueue.begin());
        Play(info.audioData, Vec3(info.pos.x, info.pos.y, 0), info.volume);
    }
}

// The voice lists, the queue and the three volume settings are run-time state and are not
// registered here.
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
    type.Field("reservedAudioUnits", &AudioManager::reservedAudioUnits);
    type.Field("playQueueGap", &AudioManager::playQueueGap);
    type.Field("playQueueMaxLength", &AudioManager::playQueueMaxLength);
}

} // namespace hs
