/*
 * Reads and writes one mixer parameter by name for the float tween it derives from, returning
 * false when there is no mixer or the mixer refuses the call.
 */
#include "game/tween/TweenMixerParameter.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

// Runs after the base constructors, so these values replace their defaults: startState turns from
// true to false, which selects valueOut.
TweenMixerParameter::TweenMixerParameter() {
    valueIn = -8;
    valueOut = 0;
    startState = false;
}

void TweenMixerParameter::FindTargets() {
    // Only a probe: the value read is dropped, and an unset mixer gives no warning.
    float db = 0;
    if (AudioMixer* m = audioMixer.Get(); m && !m->GetFloat(parameter, db))
        Log::Warning(Owner().Name(), ": TweenMixerParameter: parameter: \"", parameter, "\" is not an exposed parameter of its mixer");
}

bool TweenMixerParameter::ReadProperty(float& out) {
    AudioMixer* m = audioMixer.Get();
    return m && m->GetFloat(parameter, out);
}

bool TweenMixerParameter::WriteProperty(float value) {
    AudioMixer* m = audioMixer.Get();
    return m && m->SetFloat(parameter, value);
}

HS_COMPONENT(TweenMixerParameter) {
    type.Base<TweenOriginFloat>();
    type.Field("audioMixer", &TweenMixerParameter::audioMixer);
    type.Field("parameter", &TweenMixerParameter::parameter);
}

} // namespace hs
