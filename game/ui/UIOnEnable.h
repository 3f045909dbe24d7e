#pragma once
// Lets scene data play a block of UI's entrance each time it is shown: `onEnable` is invoked
// whenever the component is enabled on an active object, so on every activation of its object,
// whoever activates it (game code that shows and hides UI directly, not through a page). The
// calls run once the activation has brought the whole block to life, its children and the
// components after this one included, so that the tweens an entrance plays have been created
// (and have applied their start state) before they are played, also on the block's first
// showing.
#include "engine/core/Component.h"
#include "engine/data/EditorEvent.h"

namespace hs {

class UIOnEnable : public Component {
public:
    EditorEvent onEnable;

    void OnEnable() override;
};

} // namespace hs
