/*
 * Switches a renderer between two materials on a two-valued state. SetState acts only on a change,
 * while ForceSetState applies the material even without one; the other operations build on these
 * two.
 */
#include "game/tween/TweenMaterial.h"

#include "engine/data/Reflect.h"
#include "engine/render/MeshRenderer.h"

namespace hs {

// Forced because state begins false: with startState false, SetState would return early and leave
// the renderer's material as it was.
void TweenMaterial::OnStart() { ForceSetState(startState); }

MeshRenderer* TweenMaterial::Renderer() {
    if (MeshRenderer* r = renderer.Get()) return r;
    renderer = GetComponent<MeshRenderer>();
    return renderer.Get();
}

void TweenMaterial::Apply(bool in) {
    // Without a mesh renderer there is nothing to swap; the state still follows.
    if (MeshRenderer* r = Renderer()) r->SetMaterial(in ? valueIn : valueOut);
}

void TweenMaterial::SetState(bool value) {
    if (value == state) return;
    state = value;
    Apply(value);
}

void TweenMaterial::In() {
    if (!state) SetState(true);
}

void TweenMaterial::Out() {
    if (state) SetState(false);
}

// Dropping to out first makes the SetState after it count as a change, so valueIn is applied even
// when already in.
void TweenMaterial::ForceIn() {
    ForceSetState(false);
    SetState(true);
}

void TweenMaterial::ForceOut() {
    ForceSetState(true);
    SetState(false);
}

void TweenMaterial::ForceSetState(bool value) {
    state = value;
    Apply(value);
}

HS_COMPONENT(TweenMaterial) {
    type.Field("valueIn", &TweenMaterial::valueIn);
    type.Field("valueOut", &TweenMaterial::valueOut);
    type.Field("startState", &TweenMaterial::startState);
    type.Field("state", &TweenMaterial::state);
    type.Method("In", &TweenMaterial::In);
    type.Method("Out", &TweenMaterial::Out);
    type.Method("ForceIn", &TweenMaterial::ForceIn);
    type.Method("ForceOut", &TweenMaterial::ForceOut);
    type.Method("ForceSetState", &TweenMaterial::ForceSetState);
    type.Method("SetState", &TweenMaterial::SetState);
    type.Method("Switch", &TweenMaterial::Switch);
}

} // namespace hs
