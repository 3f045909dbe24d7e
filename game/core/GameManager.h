#pragma once
// The level controller: one per level scene, published as `_instance` when it is created. It
// holds the state the gameplay actors share (the current stage, the right answers, the outcome
// flags and the scene references they all reach for) and it starts and reloads the level. The
// scene owns it and everything its fields point at; the actors read and write its public
// fields through `_instance`. Its transform is also the level root the follow camera hangs
// itself under while following.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hs {

class LevelRewards;
class ParticleEmitter;
class SceneObject;
class TextLabel;
class Transform;
class UIPage;
class UIPopTip;
class World;

class GameManager : public Component {
public:
    // The last one created wins and it is never cleared: after a reload the old handle reads
    // as null until the new level's controller replaces it.
    static Ref<GameManager> _instance;

    int currentSceneIndex = 1;          // the stage, counted from 1; 4 on the final leg
    std::vector<int> correctShifter;    // per stage, the itemIndex of the right card
    bool correctHide = false;
    bool isGameStart = false;
    bool isGameFailed = false;
    bool isGameSucceeded = false;
    bool isGameOver = false;
    Ref<SceneObject> gameUI;            // root of the hide-phase UI
    Ref<UIPage> pageFailed;
    Ref<UIPage> pageSucceeded;
    Ref<ParticleEmitter> hideEffect;
    Ref<ParticleEmitter> showEffect;
    std::vector<Ref<Transform>> hidePositons;  // per stage, where a caught runner is shown
    Ref<SceneObject> fireworks;         // the celebration shown with the success page
    // The label that shows the level's number, and the queue that announces the level at its
    // start; the number is the campaign's, or 1 for a level played alone. Both optional.
    Ref<TextLabel> levelLabel;
    Ref<UIPopTip> levelTip;
    // The level's coins and stars, banked with a win; optional.
    Ref<LevelRewards> rewards;

    // The level number shown to the player, counted from 1.
    int LevelNumber() const;

    // Bound to buttons by the scene data.
    void BtnStart();
    void BtnRestart();
    void BtnNext();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void ReloadLevel();
    // Where the outcome flags become a result page; runs every frame until the level is over.
    void ProcessOutcome();
    void GameFailed();
    void GameSucceeded();
    // The social service keeps its callbacks for the life of the world, across reloads, so
    // they hold the world and never this component.
    static void InitCallback(World& world);
    static void OnGameShown(World& world, bool isGameShown);
};

} // namespace hs
