#pragma once
// The part of the canvas that spawns HUD floaters: given a number, a world point and a kind,
// it shows a floater from that kind's template over the point and starts it. The floaters on
// screen are children of the area's scene object. Left to itself the area keeps no list of its
// floaters: each is built when it is shown and destroys itself when it has played. Data may ask
// for floaters built with the area (prebuiltFloaters per template) and for floaters that have
// played to come back to the area (enableRecycle), inactive and out of the hierarchy, to be
// shown again; with both, a floater shown during play builds and destroys nothing, and more are
// built only when more are on screen at once than ever before. Those kept are destroyed with
// the area. With `flyTo` set, each floater's last step ends on that element of the canvas (a
// counter, say) instead of at its own offset, and `onLanded` is raised as each one arrives.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/EditorEvent.h"
#include "engine/data/Reflect.h"
#include "engine/data/TemplateRef.h"

namespace hs {

class UIHudItem;
class UIRect;

class UIHudArea : public Component {
public:
    enum class Type : int32_t { AddPoint = 0 };
    struct PrefabInfo {
        Type type = Type::AddPoint;
        TemplateRef prefab;
    };
    std::vector<PrefabInfo> prefabInfos;
    // Floaters of each template built with the area, waiting to be shown.
    int32_t prebuiltFloaters = 0;
    // A floater that has played waits in the area to be shown again instead of being destroyed.
    bool enableRecycle = false;
    // Where every floater's last step goes; none keeps the steps' own offsets.
    Ref<UIRect> flyTo;
    // Raised as a floater that flew to `flyTo` ends.
    EditorEvent onLanded;

    // The world point's z is taken as 0. A kind without a template spawns nothing.
    void Add(int value, Vec2 worldPos, Type type);
    // The same floater placed at a canvas position (relative to the canvas centre), for callers
    // that map a point of a 3D scene themselves.
    void AddAt(int value, Vec2 canvasPos, Type type);
    // How many floaters wait to be shown.
    size_t IdleCount() const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class UIHudItem;
    struct Kept {
        TemplateRef prefab;
        Ref<UIHudItem> item;
        bool idle = false;
    };
    // A floater of `prefab` under the area, live: an idle one, else a new one.
    UIHudItem* Take(const TemplateRef& prefab);
    // A new floater; `kept` lists it with the area, which it then reports back to.
    UIHudItem* Build(const TemplateRef& prefab, bool kept);
    // Called by a floater the area keeps when it has played.
    void Recycle(UIHudItem& item);
    void Park(Kept& k);
    // Called by a floater that flew to `flyTo` as it ends.
    void Landed() const { onLanded.Invoke(); }

    std::vector<Kept> kept_;
};

} // namespace hs
