#pragma once
// One shown pop tip: a label that its queue fills from a tip's payload and moves through the
// queue's step table with its own alpha, scale and position tweens. It times itself out when it
// stays longer than its step allows, fades, and goes back to the queue's pool. The queue owns
// the item; the tweens and the label are the item's own scene objects' components.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioData.h"
#include "game/ui/UIPopTip.h"

namespace hs {

class TextLabel;
class TweenAlpha;
class TweenScale;
class TweenPosition;

class UIPopTipItem : public Component {
public:
    Ref<TextLabel> text;
    AssetRef<AudioData> audioIn;
    int step = 0;
    bool isActive = false;

    // Writing either recomposes the label.
    virtual const Json& Value() const { return value; }
    virtual void SetValue(Json v);
    virtual PopTipType Type() const { return type; }
    virtual void SetType(PopTipType t);

    void UpdateContent();
    // The level tip's term in the language tables; "{n}" stands for the level number.
    static constexpr const char* kLevelStartsTerm = "LEVEL {n} STARTS";
    // "LEVEL 3 STARTS" in the current language.
    std::string LevelStarts(int64_t n);
    // Back to step 0, shrunk to nothing; the stay timer is left alone.
    void Reset();
    // Tweens from the current step to the next over the queue's timeStep.
    void Step();
    // Fades out and shrinks to half from the current step; the position stays.
    void Out();

    float StayTimer() const { return stayTimer; }

    void OnCreate() override;
    void OnUpdate() override;

protected:
    Json value;

private:
    const UIPopTip::StepInfo* StepAt(int k) const;

    Ref<UIPopTip> popTip;
    Ref<TweenAlpha> tweenAlpha;
    Ref<TweenScale> tweenScale;
    Ref<TweenPosition> tweenPosition;
    float stayTimer = 0;
    PopTipType type = PopTipType::None;
};

} // namespace hs
