#pragma once
// The hide phase's controller, on the scene object the level controller holds as `gameUI`.
// Activating that object starts a phase: the cards get the stage's pictures and names and the
// countdown runs on scaled time; when it runs out the controller deactivates its own object,
// and on being disabled it announces the outcome to the seeker (right, wrong or no disguise).
// The scene owns the cards, the slider and the sprites; the controller only fills and reads.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "engine/data/EditorEvent.h"

namespace hs {

class Card;
class Slider;
class Sprite;

class GameUIManager : public Component {
public:
    // The last one created wins; the cards reach it to record a tap.
    static Ref<GameUIManager> _instance;

    float hideTime = 0;   // seconds of scaled time per phase
    bool isSelect = false;  // a card was tapped in this phase
    Ref<Slider> timeSlider;
    std::vector<Ref<Card>> cards;
    std::vector<AssetRef<Sprite>> sprite_1;
    std::vector<std::string> name_1;
    std::vector<AssetRef<Sprite>> sprite_2;
    std::vector<std::string> name_2;
    std::vector<AssetRef<Sprite>> sprite_3;
    std::vector<std::string> name_3;
    // The pictures and names of one stage after the third, entry i going to `cards` entry i.
    struct StageCards {
        std::vector<AssetRef<Sprite>> sprites;
        std::vector<std::string> names;
    };
    // Stage 4 onwards: entry stage − 4. A stage without an entry keeps what the cards showed.
    std::vector<StageCards> laterStages;
    // Per stage (entry stage − 1), the colour of each card's picture, entry i going to `cards`
    // entry i: a stage that offers one kind in several colours. A stage without colours, or
    // without an entry, shows the pictures as they are.
    struct StageTints {
        std::vector<Color> colours;
    };
    std::vector<StageTints> stageTints;
    // Per stage (entry stage − 1), the length of its hide phase in seconds; a stage without an
    // entry counts down from the timer `hideTime` left.
    std::vector<float> stageHideTimes;
    // Fired once per phase when `exitLead` seconds or fewer are left, so the phase's exit
    // (its fade, its title going) starts from the phase's own end at any hide time.
    float exitLead = 0;
    EditorEvent onPhaseEnding;
    // Fired as each of the phase's last `countdownTicks` whole seconds begins (at 3, 2 and 1 s
    // left for 3), once per frame at most; a phase shorter than that many seconds gets only
    // the ticks of the seconds it has. 0: no ticks.
    int countdownTicks = 0;
    EditorEvent onCountdownTick;

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

    // Seconds left in the current phase; bindable as an outside time function.
    float HideTimer() const { return hideTimer; }
    bool IsCountingDown() const { return startHide; }

private:
    void FillCards(const std::vector<AssetRef<Sprite>>& sprites, const std::vector<std::string>& names);
    bool startHide = false;
    bool endingSent = false;
    int ticksSent = 0;
    float hideTimer = 0;
    float phaseTime = 0;  // the length of the running phase, for the bar
};

} // namespace hs
