#pragma once
// Dresses the runner in the look the player wears: the model of the worn look of the wardrobe
// takes the place of the body's own. Without a campaign, or with no look worn, the body keeps
// its model. The runner's scene object owns it; the models are the wardrobe's.
#include "engine/core/Component.h"
#include "engine/data/AssetRef.h"
#include "engine/render/Model.h"
#include "game/core/Wardrobe.h"

namespace hs {

class RunnerLook : public Component {
public:
    AssetRef<Wardrobe> wardrobe;

    // Puts on the look worn now; bound to the wardrobe's changes.
    void Apply();
    void OnStart() override;

private:
    AssetRef<Model> own_;  // the body's model as the scene gave it
    bool ownKept_ = false;
};

} // namespace hs
