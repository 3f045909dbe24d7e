/*
 * Turns the group and parameter lists of a mixer asset into linked AudioMixerGroup objects, then
 * looks them up by name for fader changes and for fields that refer to a group as text. Build does
 * the construction and has to run before a lookup can succeed. The built list owns the groups,
 * while parent links and exposed parameters are plain pointers into it, so they hold only until
 * the next Build.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace hs {

std::vector<std::string> AudioMixer::Build() {
    std::vector<std::string> problems;
    // Destroys the groups of an earlier Build. A handle from FindGroup keeps the mixer alive but
    // not its groups, so handles have to be fetched again after a rebuild.
    built_.clear();
    exposed_.clear();
    // For each entry of `groups`, its built group, or null for an entry refused by its name.
    std::vector<AudioMixerGroup*> builtFor(groups.size(), nullptr);
    for (size_t i = 0; i < groups.size(); ++i) {
        bool dup = false;
        for (const auto& g : built_) dup = dup || g->Name() == groups[i].name;
        if (dup || groups[i].name.empty()) {
            problems.push_back("/groups/" + std::to_string(i) + "/name: " +
                               (dup ? "a second group named \"" + groups[i].name + "\"" : std::string("a group needs a name")));
            continue;
        }
        // The index is the position among the built groups, not in the file: with entries
        // "Master", "" and "Music", Music gets index 1.
        auto g = std::make_unique<AudioMixerGroup>(*this, groups[i].name, static_cast<int>(built_.size()));
        g->volumeDb_ = groups[i].volume;
        // The raw pointer stays good after the move below, which hands over ownership without
        // relocating the group.
        builtFor[i] = g.get();
        built_.push_back(std::move(g));
    }
    // Parents may only name groups listed earlier, which also rules out cycles. An entry refused
    // for its name has its parent checked too, so that the file's every problem is listed.
    for (size_t i = 0; i < groups.size(); ++i) {
        AudioMixerGroup* g = builtFor[i];
        AudioMixerGroup* parent = nullptr;
        if (!groups[i].parent.empty()) {
            for (size_t k = 0; k < i; ++k)
                if (builtFor[k] && builtFor[k]->Name() == groups[i].parent) parent = builtFor[k];
            if (!parent)
                problems.push_back("/groups/" + std::to_string(i) + "/parent: no group \"" + groups[i].parent +
                                   "\" listed before this one");
        } else if (g && g != built_[0].get()) {
            // A group that names no parent feeds the first built group, which itself stays the
            // root.
            parent = built_[0].get();
        }
        if (g) g->parent_ = parent;
    }
    for (size_t i = 0; i < exposedParameters.size(); ++i) {
        const auto& p = exposedParameters[i];
        AudioMixerGroup* target = nullptr;
        for (const auto& g : built_)
            if (g->Name() == p.group) target = g.get();
        if (!target) {
            problems.push_back("/exposedParameters/" + std::to_string(i) + "/group: no group \"" + p.group + "\"");
            continue;
        }
        exposed_.emplace_back(p.name, target);
    }
    return problems;
}

void AudioMixer::OnLoaded(std::vector<std::string>& problems) {
    // Appends to the caller's list, keeping problems already in it.
    for (std::string& p : Build()) problems.push_back(std::move(p));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& name) {
    for (const auto& g : built_)
        if (g->Name() == name) {
            // Shares the mixer's reference count while pointing at the group, so holding the group
            // keeps its mixer alive.
            if (auto self = self_.lock()) return std::shared_ptr<AudioMixerGroup>(self, g.get());
            // A mixer made in code without a shared owner: the caller keeps the mixer alive.
            return std::shared_ptr<AudioMixerGroup>(std::shared_ptr<AudioMixerGroup>(), g.get());
        }
    return nullptr;
}

AudioMixerGroup* AudioMixer::Exposed(const std::string& name) const {
    // With two parameters of the same name, the one listed first wins.
    for (const auto& [n, g] : exposed_)
        if (n == name) return g;
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float valueDb) {
    AudioMixerGroup* g = Exposed(name);
    if (!g) return false;
    // Changes the built group only. The `groups` entry keeps its volume, so another Build brings
    // that value back.
    g->SetVolumeDb(valueDb);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& valueDb) const {
    AudioMixerGroup* g = Exposed(name);
    if (!g) return false;
    valueDb = g->VolumeDb();
    return true;
}

bool FieldCodec<std::shared_ptr<AudioMixerGroup>>::Read(const Json& j, std::shared_ptr<AudioMixerGroup>& out,
                                                        ReadContext& ctx) {
    if (j.is_null()) { out.reset(); return true; }
    const std::string text = j.is_string() ? j.get<std::string>() : std::string();
    // Splitting at the last '#' lets the path contain one: "a#b#Music" is group "Music" of mixer
    // "a#b". A value that is not a string becomes empty text and fails the check below, as do
    // "#Music" and "a#".
    auto hash = text.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == text.size()) {
        ctx.Fail("expected a mixer group \"<mixer path>#<group name>\"");
        return false;
    }
    auto asset = ctx.LoadAsset(text.substr(0, hash), typeid(AudioMixer),
                               [](const Asset* a) { return dynamic_cast<const AudioMixer*>(a) != nullptr; });
    if (!asset) return false;
    auto mixer = std::dynamic_pointer_cast<AudioMixer>(asset);
    // Has to precede FindGroup, which needs it to return a handle that shares ownership. The
    // reference is weak, so the mixer does not keep itself alive.
    mixer->self_ = mixer;
    const std::string groupName = text.substr(hash + 1);
    out = mixer->FindGroup(groupName);
    if (!out) {
        ctx.Fail("mixer \"" + text.substr(0, hash) + "\" has no group \"" + groupName + "\"");
        return false;
    }
    return true;
}

Json FieldCodec<std::shared_ptr<AudioMixerGroup>>::Write(const std::shared_ptr<AudioMixerGroup>& v, WriteContext& ctx) {
    if (!v) return Json();
    Json mixer = ctx.AssetText(&v->Mixer());
    // Without a text for its mixer the group is written as null, which Read takes as no group.
    if (!mixer.is_string()) return Json();
    return JsonText(mixer.get<std::string>() + "#" + v->Name());
}

using MixerGroupInfo = AudioMixer::GroupInfo;
HS_RECORD(MixerGroupInfo) {
    type.Field("name", &MixerGroupInfo::name);
    type.Field("parent", &MixerGroupInfo::parent);
    type.Field("volume", &MixerGroupInfo::volume);
}

using MixerExposedParameter = AudioMixer::ExposedParameter;
HS_RECORD(MixerExposedParameter) {
    type.Field("name", &MixerExposedParameter::name);
    type.Field("group", &MixerExposedParameter::group);
}

// Only the two source lists are fields; the groups and exposed bindings are derived from them by
// Build.
HS_ASSET(AudioMixer) {
    type.Field("groups", &AudioMixer::groups);
    type.Field("exposedParameters", &AudioMixer::exposedParameters);
}

} // namespace hs
