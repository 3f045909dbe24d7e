#pragma once
// Gives its scene object a look made from a template: when created it builds the template's
// objects as its children. Scenes use it to place the same composed prop (a tree, a disguise
// object, a character's body) many times while references stay on the placing object. The new
// children belong to this object's subtree and go with it.
#include "engine/core/Component.h"
#include "engine/data/TemplateRef.h"

namespace hs {

class PropInstance : public Component {
public:
    TemplateRef prop;

    void OnCreate() override;
    // Builds the look now rather than at the first activation, for objects that start hidden
    // and are shown in play: building is the costly part, and the show then costs nothing.
    // Builds once; the creation hook after it adds nothing.
    void Build();
    // Builds every look under `root`, hidden objects included (and the looks those are made of).
    static void BuildAll(SceneObject& root);

private:
    bool built_ = false;
};

} // namespace hs
