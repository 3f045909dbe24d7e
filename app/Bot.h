#pragma once
// A player for headless runs and the scenario tests. It starts the level with the Space key,
// and at each stage stop taps a card by feeding pointer presses at the card's place on the
// screen through the world's input, so the tap travels the same way as a real one. It watches
// the level through the event bus and the level controller and writes a play-by-play: the
// start, each stage stop, the card tapped, the seeker's pass or find, and the outcome.
// The bot holds listeners on the event bus for as long as it lives; it owns nothing in the
// world.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace hs {
class Component;
class EnemyController;
class GameManager;
class GameUIManager;
class Transform;
class World;
}

namespace hs::app {

class LookBot;

// Look: the card whose kind the picture shows most, as the bot's eyes (a LookBot) see it.
enum class BotChoice { Right, Wrong, None, Random, Look };

class Bot {
public:
    // `plan` gives the choice per stage, the last entry repeating for later stages; an empty
    // plan only watches (it does not even start the level). `out` receives the play-by-play.
    Bot(World& world, std::vector<BotChoice> plan, std::ostream* out = nullptr);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Around each world.Step: the first queues the bot's input for the frame, the second
    // looks at what the frame did.
    void BeforeFrame();
    void AfterFrame();

    // "escaped", "caught" or empty while the level goes on.
    const std::string& Outcome() const { return outcome_; }
    // What the bot said, one line each.
    std::vector<std::string> Lines() const;
    // Seconds the bot waits at a stage stop before it taps; in a phase too short for that, half
    // the time before the phase's exit begins.
    float thinkTime = 1.0f;
    // What a Look choice looks through; without it a Look stage taps nothing.
    LookBot* eyes = nullptr;
    // After an escape, tap NEXT on the success page (a campaign goes on to its next level).
    bool pressNext = false;
    // Seconds from the level's load to its outcome, and the stage the outcome came at.
    float OutcomeSeconds() const { return outcomeTime_ - levelStartTime_; }
    int OutcomeStage() const { return outcomeStage_; }
    // The stages at which the seeker came back for a second look, in the order it did.
    const std::vector<int>& SecondLooks() const { return secondLooks_; }

private:
    void Say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Stage() const;
    BotChoice ChoiceFor(int stage) const;
    bool TapCard(int itemIndex);
    bool TapAt(Component* c);
    bool TapNext();
    // The item indices of the row's cards that are shown, in the row's order.
    std::vector<int> CardsOnScreen() const;

    // The length of a stage's hide phase: its own, else the level's.
    static float PhaseLength(const GameUIManager* ui, int stage);

    void OnChaseStart();
    void OnShowMask(int itemIndex);
    void OnPlayerFind(Transform* spot);
    void OnNotHide();
    void OnPlayerCatched();
    void OnEscape();
    void Listen(bool add);

    World& world_;
    std::vector<BotChoice> plan_;
    std::ostream* out_;
    std::string transcript_;  // what Lines() gives, newline after each
    std::string outcome_;
    uint64_t frame_ = 0;
    bool started_ = false;
    bool phaseOpen_ = false;
    float phaseTime_ = 0;
    bool tapped_ = false;
    bool caughtSaid_ = false;
    int foundAt_ = 0;  // the stage whose find was told
    float phaseThink_ = 1.0f;
    int stage_ = 1;
    float levelStartTime_ = 0, outcomeTime_ = 0, nextTimer_ = 0;
    int outcomeStage_ = 0;
    Ref<GameManager> level_;
    Ref<EnemyController> seeker_;
    bool lookingBack_ = false;
    std::vector<int> secondLooks_;
    std::string levelScene_;  // the scene level_ came from: NEXT loads another, a restart the same
};

} // namespace hs::app
