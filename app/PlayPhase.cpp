/*
 * Derives the phase afresh on each call from the game manager's flags, the hide UI and the enemy,
 * keeping no state of its own.
 */
#include "app/PlayPhase.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/gameplay/EnemyController.h"

namespace hs::app {

const char* PlayPhaseName(PlayPhase p) {
    switch (p) {
        case PlayPhase::Running: return "running";
        case PlayPhase::Hiding: return "hiding";
        case PlayPhase::Searching: return "searching";
        case PlayPhase::Over: return "result";
    }
    return "?";
}

PlayPhase PlayPhaseOf(World& world) {
    GameManager* gm = GameManager::_instance.Get();
    // Tested first, so an ended game stays Over even with the hide UI still active; a missing
    // manager counts as Over too.
    if (!gm || gm->isGameOver || gm->isGameFailed || gm->isGameSucceeded) return PlayPhase::Over;
    if (gm->gameUI && gm->gameUI->ActiveInHierarchy()) return PlayPhase::Hiding;
    if (auto* e = world.FindComponent<EnemyController>(); e && (e->IsLookingForPlayer() || e->IsCatchingPlayer()))
        return PlayPhase::Searching;
    return PlayPhase::Running;
}

} // namespace hs::app
