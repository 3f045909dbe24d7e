#pragma once
// Gives its scene object a look made from a template: when created it builds the template's
// objects as its children. Scenes use it to place the same composed prop (a tree, a disguise
// object, a character's body) many times while references stay on the placing object. The new
// children belong to this object's subtree and go with it.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include <string>
#include "engine/data/TemplateRef.h"

namespace hs {

class PropInstance : public Component {
public:
    TemplateRef prop;
    // A colour the look is drawn in (multiplying its own colours), for a prop that must match a
    // card of that colour; Clear leaves the template's colours as they are.
    Color tint = Color::Clear();

    // What tells this prop from another of its template: "" untinted, else its colour as
    // " #rrggbb". Lookers compare kinds by template and this.
    static std::string TintKey(Color tint);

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
