#include "game/tween/TweenAudioPitch.h"

#include "engine/audio/SoundSource.h"
#include "engine/tween/EaseCodec.h"

namespace hs {

namespace {
using S = TweenBase::Step;
}

static const TweenBase::Rules kRules{
    TweenBase::StartRule::FirstFrameUnlessAssigned, TweenBase::Activation::EveryChangeBefore, true, true,
    {S::State, S::Event, S::End, S::End},
    {S::State, S::Event, S::Destroy, S::Deactivate, S::End}};

TweenAudioPitch::TweenAudioPitch() : TweenOriginFloat(kRules) {
    valueIn = 2;
    valueOut = 1;
    timeIn = timeOut = 0;
    startState = false;
}

void TweenAudioPitch::FindTargets() { audioSource = GetComponent<SoundSource>(); }

bool TweenAudioPitch::ReadProperty(float& out) {
    SoundSource* t = audioSource.Get();
    if (t) out = t->pitch;
    return t != nullptr;
}

bool TweenAudioPitch::WriteProperty(float value) {
    SoundSource* t = audioSource.Get();
    if (t) t->pitch = value;
    return t != nullptr;
}

HS_COMPONENT(TweenAudioPitch) { type.Base<TweenOriginFloat>(); }

} // namespace hs
