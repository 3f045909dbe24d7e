#pragma once
// A catalogue of sound descriptors by index and by name. Its clips can be preloaded ahead of
// their first playback. Owned by the resource cache; it shares its descriptors.
#include <map>
#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioData.h"

namespace hs {

class AudioCategory : public Asset {
public:
    AssetRef<AudioData> hitMarker;
    AssetRef<AudioData> killMarker;
    std::vector<AssetRef<AudioData>> audioDataList;
    std::map<std::string, AssetRef<AudioData>> audioDataDictionary;

    // Null when absent.
    const AudioData* operator[](const std::string& name) const;
    const AudioData* operator[](int id) const;

    // Reads the samples of every clip of the listed descriptors, once.
    void Load();
    bool IsAudioClipsLoaded() const { return isAudioClipsLoaded; }

private:
    bool isAudioClipsLoaded = false;
};

} // namespace hs
