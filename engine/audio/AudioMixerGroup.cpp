#include "engine/audio/AudioMixerGroup.h"

#include <cmath>

namespace hs {

float AudioMixerGroup::DbToGain(float db) {
    if (!(db > -80.0f)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixerGroup::EffectiveGain() const {
    float g = 1.0f;
    int depth = 0;
    // The depth bound keeps a parent cycle (refused at load) from ever spinning.
    for (const AudioMixerGroup* p = this; p && depth < 64; p = p->parent_, ++depth) g *= DbToGain(p->volumeDb_);
    return g;
}

} // namespace hs
