#pragma once
// Animates one named shader value of its scene object's renderer through a property block of
// its own, so the shared material is never written. The block starts as a copy of the
// renderer's block at creation (keeping what was set there before) and is handed whole to the
// renderer at every write. This component owns its block; the renderer keeps a copy.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "game/tween/TweenValue.h"

namespace hs {

class Renderer;

// How TweenMPB writes its value into the block: x alone as a float, or all four as a colour.
enum class ValueType { Float = 0, Color = 1, Vector = 2 };

class TweenMPB : public TweenValue<Vec4> {
public:
    TweenMPB();

    ValueType valueType = ValueType::Float;
    std::string valueName;

protected:
    void FindTargets() override;
    void Write(Vec4 value) override;

private:
    Ref<Renderer> renderer;
    MaterialPropertyBlock mpb;
};

} // namespace hs
