#pragma once
// An area of the UI that answers every pointer down inside it: its ripple jumps to the touch
// point and shows, and a haptic pulse plays. The ripple is expected to be a direct child, since
// its local position is set in the area's local space. The scene owns both.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/HapticTypes.h"
#include "engine/ui/PointerHandler.h"

namespace hs {

class UIClickCircle;
class UIRect;

class UIClickCircleArea : public Component, public PointerHandler {
public:
    Ref<UIClickCircle> clickCircle;
    HapticTypes hapticType = HapticTypes::Selection;

    void OnPointerDown(const PointerEventData& data) override;
    void OnStart() override;

private:
    Ref<UIRect> rectTransform;
};

} // namespace hs
