#include "game/gameplay/HidePosition.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/tween/Tween.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/PropInstance.h"

namespace hs {

void HidePosition::OnCreate() {
    // The disguises are built now, while the level loads, so that a tap shows one at no cost.
    for (auto& t : transforms)
        if (t) {
            t->SetActive(false);
            PropInstance::BuildAll(*t);
        }
    EventCenter::AddListener(EventDefine::ShowTransform, CallBack<int>::Connect<&HidePosition::ShowTransform>(this));
}

void HidePosition::OnStart() {
    // Never stopped: the pulse goes on for the life of the spot.
    Tween::PunchScale(GetTransform(), Vec3{0.1f, 0.1f, 0.1f}, 1.5f, 1, 0).SetEase(Ease::Linear).SetLoops(-1);
}

void HidePosition::OnDestroy() {
    EventCenter::RemoveListener(EventDefine::ShowTransform, CallBack<int>::Connect<&HidePosition::ShowTransform>(this));
}

void HidePosition::ShowTransform(int transformIndex) {
    if (transformIndex == -1) {
        // Every spot clears, whatever its stage: the runner is back in view.
        for (auto& t : transforms)
            if (t) t->SetActive(false);
        return;
    }
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || hideIndex != gm->currentSceneIndex) return;
    for (size_t i = 0; i < transforms.size(); ++i) {
        if (!transforms[i]) continue;
        if (static_cast<int>(i) == transformIndex) {
            transforms[i]->SetActive(true);
            if (showEffect) showEffect->Play(true);
        } else {
            transforms[i]->SetActive(false);
        }
    }
}

HS_COMPONENT(HidePosition) {
    type.Field("hideIndex", &HidePosition::hideIndex);
    type.Field("transforms", &HidePosition::transforms);
    type.Field("showEffect", &HidePosition::showEffect);
    type.Field("lookalikes", &HidePosition::lookalikes);
}

} // namespace hs
