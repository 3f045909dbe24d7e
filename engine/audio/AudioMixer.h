#pragma once
// A mixer asset: named buses (groups) in a tree under the first one, and exposed parameters,
// each a name bound to one group's fader in dB. Sound sources name a group as their output;
// the audio system multiplies each source's volume by its group's effective gain.
//
// File form:
//   { "type": "AudioMixer",
//     "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master", "volume": -6 } ],
//     "exposedParameters": [ { "name": "Music Volume", "group": "Music" } ] }
// A group field names "<mixer path>#<group name>".
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/data/Asset.h"
#include "engine/data/FieldCodec.h"

namespace hs {

class AudioMixer : public Asset {
public:
    struct GroupInfo {
        std::string name;
        std::string parent;
        float volume = 0;  // dB
    };
    struct ExposedParameter {
        std::string name;
        std::string group;
    };

    std::vector<GroupInfo> groups;
    std::vector<ExposedParameter> exposedParameters;

    void OnLoaded(std::vector<std::string>& problems) override;

    // Null when the mixer has no group of that name.
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& name);
    const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return built_; }

    // False (and nothing changes) when no exposed parameter has that name.
    bool SetFloat(const std::string& name, float valueDb);
    bool GetFloat(const std::string& name, float& valueDb) const;

    // Rebuilds the groups from the fields; the problems name the field. Called by OnLoaded.
    std::vector<std::string> Build();

private:
    AudioMixerGroup* Exposed(const std::string& name) const;
    std::vector<std::unique_ptr<AudioMixerGroup>> built_;
    std::vector<std::pair<std::string, AudioMixerGroup*>> exposed_;
    std::weak_ptr<AudioMixer> self_;
    friend struct FieldCodec<std::shared_ptr<AudioMixerGroup>>;
};

template <> struct FieldCodec<std::shared_ptr<AudioMixerGroup>> {
    static bool Read(const Json& j, std::shared_ptr<AudioMixerGroup>& out, ReadContext& ctx);
    static Json Write(const std::shared_ptr<AudioMixerGroup>& v, WriteContext& ctx);
};

} // namespace hs
