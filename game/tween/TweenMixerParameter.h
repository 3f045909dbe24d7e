#pragma once
// Tweens one exposed parameter (in dB) of a mixer asset: a bus brought down under a moment of
// the game and back up after it. The mixer is shared with the resource cache, so every sound
// routed through the parameter's group follows, and so does the next level: a level that uses
// one sets its start state's value as it loads, whatever the last level left.
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/data/AssetRef.h"
#include "game/tween/TweenOriginFloat.h"

namespace hs {

class TweenMixerParameter : public TweenOriginFloat {
public:
    AssetRef<AudioMixer> audioMixer;
    std::string parameter;  // an exposed parameter of audioMixer

    TweenMixerParameter();

protected:
    // A parameter the mixer does not expose is said once, naming the object, as the level loads.
    void FindTargets() override;
    bool ReadProperty(float& out) override;
    bool WriteProperty(float value) override;
};

} // namespace hs
