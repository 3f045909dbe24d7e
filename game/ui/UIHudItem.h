#pragma once
// A HUD floater: a "+ <number>" label that plays its sound, runs through its step table with
// its own alpha, scale and position tweens, and ends after the last transition: it destroys its
// scene object, unless its HUD area keeps it (prebuilt or recycled), which then takes it back.
// Its waits are in real time, so a paused game does not hold floaters on screen. The floater
// owns nothing beyond its scene object's components.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Ease.h"
#include "game/audio/AudioData.h"

namespace hs {

class TextLabel;
class UIHudArea;

class UIHudItem : public Component {
public:
    struct StepInfo {
        float alpha = 1;
        float scale = 1;
        Vec2 offset;
        // Easing and seconds of the transition that starts at this step; unused on the last.
        Ease ease = kDefaultEase;
        float time = 0;
    };

    Ref<TextLabel> text;
    AssetRef<AudioData> audio;
    std::vector<StepInfo> stepInfos;

    int Point() const { return point; }
    void SetPoint(int value);
    // The first transition is set up inside the call.
    void In();

private:
    HS_REFLECT_FRIEND(UIHudItem);
    friend class UIHudArea;
    Sequence PlayAnimation();
    // Before a floater is shown again: the position tween takes its origin afresh from where
    // the area places it, as it does on a new floater.
    void Rewind();

    int point = 0;
    Ref<UIHudArea> area_;
    // Set by an area with a target to fly to: the last step's offset, and whom to tell on landing.
    struct Flight {
        Ref<UIHudArea> area;
        Vec2 offset;
    } flight_;
};

} // namespace hs
