#pragma once
// A reward shown as a HUD floater over a character of the 3D scene: Show() asks the canvas
// root's HUD area for a floater of `value` at the screen position of `target` (plus
// `sceneOffset`). Scenes call it from editor-bound events at the moments that pay out. Nothing
// is shown without a canvas root, its HUD area or the target. With `rewards` set, the value is
// also paid to the level's rewards, floater or not.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "game/ui/UIHudArea.h"

namespace hs {

class LevelRewards;
class Transform;

class UIHudReward : public Component {
public:
    int value = 100;
    Ref<Transform> target;
    Vec3 sceneOffset{0, 2, 0};
    UIHudArea::Type type = UIHudArea::Type::AddPoint;
    Ref<LevelRewards> rewards;

    void Show();
};

} // namespace hs
