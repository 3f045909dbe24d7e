#pragma once
// The game's one sound service: plays sound descriptors on pooled voices (AudioUnit), routes
// each to one of five mixer groups, drives the mixer's exposed volume parameters from three
// settings, and spaces bursts of sounds out through a play queue. One instance per world, made
// on the first Instance read from the resource "SYS Audio Manager" and kept across scene
// loads; the last manager created is the instance. The world owns the manager's object and
// every voice; the manager holds handles to them.
// The first Instance read also makes the buffers of the catalogue's clips and, when the data
// asks for them with reservedAudioUnits, spare voices from the template, so that sounds started
// mid-game make nothing: a voice is made then only when more sounds play at once than ever
// before and the spares are used up. Without spares every voice is made by the play that
// first needs it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Reflect.h"
#include "engine/data/TemplateRef.h"
#include "game/audio/AudioCategory.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioUnit.h"

namespace hs {

class AudioManager : public Component {
public:
    static constexpr float AUDIO_RANGE_MAX = 40.0f;
    static constexpr float AUDIO_RANGE_MAX_SQUARE = 1600.0f;

    struct PlayQueueInfo {
        Vec2 pos;
        std::shared_ptr<const AudioData> audioData;
        float volume = 1;
    };

    AssetRef<AudioCategory> category;
    bool enableRecycle = true;
    Ref<Transform> playingArea;
    Ref<Transform> idleArea;
    AssetRef<AudioMixer> audioMixer;
    std::shared_ptr<AudioMixerGroup> soundFxMixerGroup;
    std::shared_ptr<AudioMixerGroup> uiMixerGroup;
    std::shared_ptr<AudioMixerGroup> bgmMixerGroup;
    std::shared_ptr<AudioMixerGroup> overlayBgmMixerGroup;
    std::shared_ptr<AudioMixerGroup> envMixerGroup;
    TemplateRef audioUnitPrefab;
    // Voices made ahead at the first Instance read; none unless the data asks.
    int32_t reservedAudioUnits = 0;
    // Every voice handed out so far, in the order they were first used.
    std::vector<Ref<AudioUnit>> audioUnits;
    // Finished voices waiting to be reused, oldest first. Short lists, so taking the front
    // moves a few handles and never allocates, where a double-ended queue would take and
    // give back blocks as it went.
    std::vector<Ref<AudioUnit>> idleAudioUnits;
    // Made at the first Instance read and never used yet; idle and out of the way.
    std::vector<Ref<AudioUnit>> spareAudioUnits;
    float playQueueGap = 0;
    int32_t playQueueMaxLength = 0;
    std::vector<PlayQueueInfo> playQueue;

    static AudioManager& Instance(World& world);

    float MusicVolume() const { return musicVolume; }
    void SetMusicVolume(float v);
    float SfxVolume() const { return sfxVolume; }
    void SetSfxVolume(float v);
    float EnvVolume() const { return envVolume; }
    void SetEnvVolume(float v);

    // The voice that plays, or null for a missing descriptor (or a name not in the catalogue).
    // The voice shares the descriptor while it plays it.
    AudioUnit* Play(std::shared_ptr<const AudioData> audioData, Vec3 position, float volume);
    AudioUnit* Play(std::shared_ptr<const AudioData> audioData, float volume) { return Play(std::move(audioData), Vec3(), volume); }
    AudioUnit* Play(std::shared_ptr<const AudioData> audioData) { return Play(std::move(audioData), Vec3(), 1.0f); }
    AudioUnit* Play(const std::string& name);

    void PlayQueued(Vec3 position, std::shared_ptr<const AudioData> audioData, float volume);

    void OnCreate() override;
    void OnUpdate() override;

private:
    HS_REFLECT_FRIEND(AudioManager);
    AudioUnit* GetIdleAudioUnit();
    // The voice template's object with its voice, or a bare voice without a usable template.
    AudioUnit* MakeAudioUnit();
    // The spare voices, the lists' room and the catalogue's buffers; once.
    void Reserve();
    bool reserved = false;
    int NextAudioID() { return ++audioID; }
    void WriteVolume(const char* parameter, float v);

    static Ref<AudioManager> instance;
    float musicVolume = 1;
    float sfxVolume = 1;
    float envVolume = 1;
    float playQueueTimer = 0;
    int32_t audioID = 0;
};

} // namespace hs
