#include "game/tween/TweenAudioVolume.h"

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

TweenAudioVolume::TweenAudioVolume() : TweenOriginFloat(kRules) {
    valueIn = 2;
    valueOut = 1;
    timeIn = timeOut = 0;
    startState = false;
}

void TweenAudioVolume::FindTargets() { audioSource = GetComponent<SoundSource>(); }

bool TweenAudioVolume::ReadProperty(float& out) {
    SoundSource* t = audioSource.Get();
    if (t) out = t->Volume();
    return t != nullptr;
}

bool TweenAudioVolume::WriteProperty(float value) {
    SoundSource* t = audioSource.Get();
    if (t) t->SetVolume(value);
    return t != nullptr;
}

HS_COMPONENT(TweenAudioVolume) { type.Base<TweenOriginFloat>(); }

} // namespace hs
