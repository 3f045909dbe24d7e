/*
 * Works out the alpha, interactable and raycast state in effect for an object by folding the
 * enabled groups on it and its ancestors, nearest first. The three queries share one walk and
 * start from 1 or true, which is the result when no group applies.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"

namespace hs {

namespace {
template <class F>
void ForEachGroup(const SceneObject& o, F&& f) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        t->Owner().ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            // Returning here also keeps a disabled group from stopping the walk.
            if (!g->Enabled()) return;
            f(*g);
            // The walk stops only after this object's groups are all visited, so the ignoring
            // group itself still counts.
            stop = stop || g->ignoreParentGroups;
        });
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& o) {
    float a = 1;
    // Alphas of 0.5 on child and parent give 0.25.
    ForEachGroup(o, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::EffectiveInteractable(const SceneObject& o) {
    bool r = true;
    ForEachGroup(o, [&](const CanvasGroup& g) { r = r && g.interactable; });
    return r;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const SceneObject& o) {
    bool r = true;
    ForEachGroup(o, [&](const CanvasGroup& g) { r = r && g.blocksRaycasts; });
    return r;
}

HS_COMPONENT(CanvasGroup) {
    type.Field("alpha", &CanvasGroup::alpha);
    type.Field("interactable", &CanvasGroup::interactable);
    type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

} // namespace hs
