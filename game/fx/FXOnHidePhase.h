#pragma once
// Lets scene data react to a stage's hide phase opening: on the first frame the hide-phase
// controller counts down while the level is at `stage`, `onStart` is invoked once. Levels use
// it to cut to the shot that frames the stage's hiding spot and its clues; a level without one
// keeps the follow camera through its hide phases. It polls the controller rather than
// listening on the bus: the phase's opening is no game event of its own.
#include "engine/core/Component.h"
#include "engine/data/EditorEvent.h"

namespace hs {

class FXOnHidePhase : public Component {
public:
    int stage = 0;  // 0: every stage's phase
    EditorEvent onStart;

    void OnUpdate() override;
    // On an object that only lives through the phase (the hide UI's), the next phase is new.
    void OnDisable() override { open_ = false; }

private:
    bool open_ = false;
};

} // namespace hs
