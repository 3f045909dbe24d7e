#pragma once
// A sound descriptor: the clip variants of one sound and how each playback varies (volume,
// pitch, start delay), fades, loops, how fully it is positioned and which mixer bus it goes to.
// A shared read-only asset: playing it never changes it; every random draw goes into the voice
// that plays it. Owned by the resource cache (or by whoever made it in code); voices and the
// play queue share it, so a descriptor dropped by its maker lives on until its sound is over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Vector.h"
#include "engine/data/Asset.h"
#include "engine/data/AssetRef.h"

namespace hs {

class Random;

class AudioUnit;
class World;

class AudioData : public Asset {
public:
    enum class MixerGroup : int32_t { SoundFX = 0, Music = 1, UI = 2, Env = 3, OverlayMusic = 4 };

    std::vector<AssetRef<AudioClip>> clips;
    float volume = 1;
    float volumeVariant = 0;
    float pitch = 1;
    float pitchVariant = 0;
    MixerGroup mixerGroup = MixerGroup::SoundFX;
    bool loop = false;
    bool randomStartPos = false;
    Vec2 delay;  // x shortest, y longest start delay
    Vec2 fade;   // x fade-in, y fade-out seconds
    float spatialBlend = 1;

    // Each read is a fresh draw from `random` (the playing world's). Clip is empty when there
    // are no clips.
    AssetRef<AudioClip> Clip(Random& random) const;
    float Volume(Random& random) const;
    float Pitch(Random& random) const;
    float Delay(Random& random) const;

    // A shared reference to this descriptor; empty for one that no shared pointer owns.
    std::shared_ptr<const AudioData> Shared() const {
        return std::static_pointer_cast<const AudioData>(weak_from_this().lock());
    }
    // This descriptor as a voice holds it: shared, so that a voice keeps a descriptor its maker
    // dropped, or, for one no shared pointer owns (a member, a local), a reference that owns
    // nothing and allocates nothing; its owner then keeps it alive while its sounds play.
    std::shared_ptr<const AudioData> Held() const {
        if (auto shared = Shared()) return shared;
        return std::shared_ptr<const AudioData>(std::shared_ptr<const AudioData>(), this);
    }

    // Reads the samples of its clips: a descriptor loaded with a scene is ready to be heard
    // without touching a file mid-game. A clip whose samples cannot be read says so once and
    // stays silent; the descriptor still loads.
    void OnLoaded(std::vector<std::string>& problems) override;

    // Through the world's sound manager, with caller volume 1; the voice or null.
    AudioUnit* Play(World& world) const;
    AudioUnit* Play(World& world, Vec3 position) const;
};

} // namespace hs
