#pragma once
// A queue of short notifications shown one after another in a fixed place of the canvas.
// Callers add tips; the queue releases at most one every `addTime` seconds and shows it with a
// pooled UIPopTipItem. Every release moves all tips on screen one step further through the step
// table; the oldest tip is retired when it reaches the last step. The queue owns its items as
// children of its scene object and destroys them only in Clear; idle items wait for reuse. An
// item is built when a tip is released and none is idle, unless the data asks the queue to
// build some with itself (prebuiltItems), for the tips a level announces as it starts, so that
// releasing them, however many frames later, builds nothing.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/Reflect.h"
#include "engine/data/TemplateRef.h"

namespace hs {

class UIRect;
class UIPopTipItem;

enum class PopTipType : int32_t {
    None = 0,      // the label is left as it is
    PureText = 1,  // the payload's "text"
    Level = 2,     // "LEVEL <level> STARTS"
};

class UIPopTip : public Component {
public:
    struct Info {
        PopTipType type = PopTipType::None;
        // Properties read by name: "text", "level".
        Json value;
    };
    struct StepInfo {
        float alpha = 1;
        float scale = 1;
        Vec2 offset;
        float stayTime = 0;
    };

    float addTime = 0;
    // The stay limits are per step; this one is kept for the data only.
    float stayTime = 0;
    float timeStep = 0;
    // At least two steps: an item reads the step it stands on and the next one.
    std::vector<StepInfo> stepInfos;
    TemplateRef popTipItemPrefab;
    // Items built with the queue, idle from the start.
    int32_t prebuiltItems = 0;
    // Oldest first. Shared with the items, which move themselves to idle on timing out.
    std::deque<Ref<UIPopTipItem>> activeItems;
    std::deque<Ref<UIPopTipItem>> idleItems;

    void Add(PopTipType type, Json value);
    void AddPureText(const std::string& text);
    // Drops the waiting tips and destroys the items on screen; idle items stay for reuse.
    void Clear();

    size_t WaitingCount() const { return infos.size(); }

    void OnCreate() override;
    void OnUpdate() override;

private:
    UIPopTipItem* TakeItem();
    UIPopTipItem* BuildItem();
    void MoveAll();

    float addTimer = 0;
    Ref<UIRect> rectTransform;
    std::deque<Info> infos;
    bool tooFewStepsReported = false;
    bool itemlessPrefabReported = false;
};

} // namespace hs
