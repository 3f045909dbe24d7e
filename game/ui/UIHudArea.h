#pragma once
// The part of the canvas that spawns HUD floaters: given a number, a world point and a kind,
// it shows a floater from that kind's template over the point and starts it. The floaters on
// screen are children of the area's scene object. A floater that has played comes back to the
// area, inactive and out of the hierarchy, to be shown again: a few are built with the area
// and more only when more are on screen at once than ever before, so a floater shown during
// play builds and destroys nothing. Those kept are destroyed with the area.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/data/Reflect.h"
#include "engine/data/TemplateRef.h"

namespace hs {

class UIHudItem;

class UIHudArea : public Component {
public:
    enum class Type : int32_t { AddPoint = 0 };
    struct PrefabInfo {
        Type type = Type::AddPoint;
        TemplateRef prefab;
    };
    // Floaters of each template built with the area.
    static constexpr int kPrebuilt = 3;

    std::vector<PrefabInfo> prefabInfos;

    // The world point's z is taken as 0. A kind without a template spawns nothing.
    void Add(int value, Vec2 worldPos, Type type);
    // The same floater placed at a canvas position (relative to the canvas centre), for callers
    // that map a point of a 3D scene themselves.
    void AddAt(int value, Vec2 canvasPos, Type type);
    // How many floaters wait to be shown again.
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
    UIHudItem* Build(const TemplateRef& prefab);
    // Called by a floater of this area when it has played.
    void Recycle(UIHudItem& item);
    void Park(Kept& k);

    std::vector<Kept> kept_;
};

} // namespace hs
