#pragma once
// What a pointer event tells its handler: the pointer, where it is and was pressed (screen
// pixels, origin bottom left), the click count, and the elements involved.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector.h"

namespace hs {

enum class MoveDirection { None, Left, Up, Right, Down };

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;                 // since the pointer's previous event
    int clickCount = 0;         // consecutive clicks on the same element (1 for a single tap)
    float clickTime = 0;        // unscaled time of the last click
    Ref<SceneObject> hit;       // the top-most raycast target under the pointer
    Ref<SceneObject> pressed;   // the element that got the down
    Ref<SceneObject> entered;   // the element the pointer is over
};

struct MoveEventData {
    MoveDirection direction = MoveDirection::None;
    Vec2 moveVector;
};

} // namespace hs
