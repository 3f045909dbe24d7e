#pragma once
// A stage's hiding spot. It holds the disguise objects its stage's cards offer (entry i belongs
// to the card numbered i + 1) and shows the tapped card's object in place of the vanished
// runner, with a burst of its effect; every spot drops its object when the runner is shown
// again. While idle it pulses its scale to mark itself. The scene owns the disguise objects
// and the effect; the spot only switches them on and off.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class ParticleEmitter;
class SceneObject;

class HidePosition : public Component {
public:
    int hideIndex = 0;                      // the stage, counted from 1
    std::vector<Ref<SceneObject>> transforms;
    Ref<ParticleEmitter> showEffect;
    // The spot stands among lookalikes: props of wrong cards' kinds stand in its picture too,
    // fewer than those of the right kind, and only the right kind blends in. Off: the picture
    // holds nothing of a wrong card's kind.
    bool lookalikes = false;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowTransform(int transformIndex);
};

} // namespace hs
