/*
 * Compares this frame's state of the hide phase with the last one's and fires onStart on the
 * change from closed to open.
 */
#include "game/fx/FXOnHidePhase.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GameUIManager.h"

namespace hs {

void FXOnHidePhase::OnUpdate() {
    GameManager* gm = GameManager::_instance.Get();
    GameUIManager* ui = GameUIManager::_instance.Get();
    bool open = gm && ui && ui->Owner().ActiveInHierarchy() && ui->IsCountingDown() && (stage == 0 || gm->currentSceneIndex == stage);
    if (open && !open_) onStart.Invoke();
    // Stored while closed too, so the next opening counts as new.
    open_ = open;
}

HS_COMPONENT(FXOnHidePhase) {
    type.Field("stage", &FXOnHidePhase::stage);
    type.Field("onStart", &FXOnHidePhase::onStart);
}

} // namespace hs
