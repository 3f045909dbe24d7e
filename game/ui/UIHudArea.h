#pragma once
// The part of the canvas that spawns HUD floaters: given a number, a world point and a kind,
// it makes a floater from that kind's template over the point and starts it. It keeps no list
// of them: each floater destroys itself when its animation ends. The floaters are children of
// the area's scene object.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/data/Reflect.h"
#include "engine/data/TemplateRef.h"

namespace hs {

class UIHudArea : public Component {
public:
    enum class Type : int32_t { AddPoint = 0 };
    struct PrefabInfo {
        Type type = Type::AddPoint;
        TemplateRef prefab;
    };

    std::vector<PrefabInfo> prefabInfos;

    // The world point's z is taken as 0. A kind without a template spawns nothing.
    void Add(int value, Vec2 worldPos, Type type);
    // The same floater placed at a canvas position (relative to the canvas centre), for callers
    // that map a point of a 3D scene themselves.
    void AddAt(int value, Vec2 canvasPos, Type type);
};

} // namespace hs
