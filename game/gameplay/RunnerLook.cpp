/*
 * Chooses a model for the first ModelRenderer found under the owner and swaps it in, at start and
 * again whenever Apply is called.
 */
#include "game/gameplay/RunnerLook.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/render/ModelRenderer.h"
#include "game/core/CampaignPlay.h"

namespace hs {

void RunnerLook::OnStart() { Apply(); }

void RunnerLook::Apply() {
    // The body is built from its template under the runner as the runner is made.
    std::vector<ModelRenderer*> bodies;
    Owner().GetComponentsInChildren<ModelRenderer>(bodies);
    if (bodies.empty()) return;
    ModelRenderer& body = *bodies.front();
    // Kept on the first pass only, since body.model may later hold a look's model.
    if (!ownKept_) own_ = body.model, ownKept_ = true;
    const CampaignPlay* campaign = CampaignPlay::Of(GetWorld());
    const Wardrobe::Look* look = campaign && wardrobe ? wardrobe->Find(campaign->GetProgress().look) : nullptr;
    // A look that has no model also falls back to the body's own.
    AssetRef<Model> model = look && look->model ? look->model : own_;
    if (body.model == model) return;
    body.model = model;
    body.Prepare();
}

HS_COMPONENT(RunnerLook) {
    type.Field("wardrobe", &RunnerLook::wardrobe);
    type.Method("Apply", &RunnerLook::Apply);
}

} // namespace hs
