#pragma once
// Tweens the weight of its scene object's post-processing volume, found on creation.
#include "engine/core/Ref.h"
#include "game/tween/TweenOriginFloat.h"

namespace hs {

class PostVolume;

class TweenPPVWeight : public TweenOriginFloat {
public:
    TweenPPVWeight();

protected:
    void FindTargets() override;
    bool ReadProperty(float& out) override;
    bool WriteProperty(float value) override;

private:
    Ref<PostVolume> postVolume;
};

} // namespace hs
