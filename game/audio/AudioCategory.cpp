/*
 * Looks descriptors up by name or index and preloads the clips of the listed ones. A null result
 * covers both an unknown key and an entry whose reference is empty.
 */
#include "game/audio/AudioCategory.h"

namespace hs {

const AudioData* AudioCategory::operator[](const std::string& name) const {
    auto it = audioDataDictionary.find(name);
    return it == audioDataDictionary.end() ? nullptr : it->second.Get();
}

const AudioData* AudioCategory::operator[](int id) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (id < 0 || static_cast<size_t>(id) >= audioDataList.size()) return nullptr;
    return audioDataList[static_cast<size_t>(id)].Get();
}

void AudioCategory::Load() {
    if (isAudioClipsLoaded) return;
    // Only the list: the dictionary names the same descriptors under other keys.
    for (const auto& data : audioDataList)
        if (data)
            for (const auto& clip : data->clips)
                if (clip) clip->LoadAudioData();
    // Set even if some entries were empty, so descriptors added to the list later are not loaded
    // by another call.
    isAudioClipsLoaded = true;
}

HS_ASSET(AudioCategory) {
    type.Field("hitMarker", &AudioCategory::hitMarker);
    type.Field("killMarker", &AudioCategory::killMarker);
    type.Field("audioDataList", &AudioCategory::audioDataList);
    type.Field("audioDataDictionary", &AudioCategory::audioDataDictionary);
}

} // namespace hs
