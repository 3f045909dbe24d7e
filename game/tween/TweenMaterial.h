#pragma once
// Swaps the material of its scene object's mesh renderer between an in and an out material.
// It keeps the tween components' operations and state, but changes the material at once: there
// is no tween, no event and no flag. The materials are shared assets; this component only
// points the renderer at one of them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace hs {

class MeshRenderer;

class TweenMaterial : public Component {
public:
    MaterialRef valueIn;
    MaterialRef valueOut;
    bool startState = true;
    bool state = false;

    bool State() const { return state; }
    void SetState(bool value);
    void In();
    void Out();
    void ForceIn();
    void ForceOut();
    void ForceSetState(bool value);
    void Switch() { SetState(!state); }

    void OnStart() override;

private:
    // Looked up at first use and again while the object has none.
    MeshRenderer* Renderer();
    void Apply(bool in);

    Ref<MeshRenderer> renderer;
};

} // namespace hs
