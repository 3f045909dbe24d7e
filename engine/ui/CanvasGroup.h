#pragma once
// Fades and gates a UI subtree: its alpha multiplies down the tree (nested groups multiply),
// interactable gates the sliders below it, and blocksRaycasts off lets the pointer through.
#include "engine/core/Component.h"

namespace hs {

class SceneObject;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Products and conjunctions of the enabled groups on the object and its ancestors, up to
    // a group that ignores its parents.
    static float EffectiveAlpha(const SceneObject& o);
    static bool EffectiveInteractable(const SceneObject& o);
    static bool EffectiveBlocksRaycasts(const SceneObject& o);
};

} // namespace hs
