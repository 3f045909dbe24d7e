#pragma once
// Marks a runner trigger as the stop of one stage. The first three stages also stop at the
// triggers named "First", "Second" and "Third"; a level with more stages gives each further
// stage (or any stage) a trigger carrying this component. It holds data only: the runner reads
// it on contact.
#include "engine/core/Component.h"

namespace hs {

class StageStop : public Component {
public:
    int stage = 0;  // counted from 1, compared with the level controller's currentSceneIndex
};

} // namespace hs
