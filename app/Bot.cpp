/*
 * Plays a level frame by frame: BeforeFrame queues key and pointer input, the world steps, and
 * AfterFrame compares the level controller with what was remembered and says what changed.
 * AfterFrame notices a hide phase opening and keeps its clock, which BeforeFrame reads on a later
 * frame to decide when to tap. Event bus callbacks add lines of their own, and all lines go
 * through Say into one transcript. A new level controller resets the per-level state, so one bot
 * can follow a run through several levels.
 */
#include "app/Bot.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/LookBot.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/GameUIManager.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIPage.h"

namespace hs::app {


Bot::Bot(World& world, std::vector<BotChoice> plan, std::ostream* out)
    : world_(world), plan_(std::move(plan)), out_(out) {
    // Room for a long play's transcript, so that what the bot says inside a frame (a tap's
    // answer, say) costs the frame no allocation.
    transcript_.reserve(16 * 1024);
    Listen(true);
}

Bot::~Bot() { Listen(false); }

// One list of events serves both directions, so what the constructor adds the destructor removes.
// A listener left behind would call into a destroyed bot.
void Bot::Listen(bool add) {
    auto toggle = [add](EventDefine e, auto cb) { add ? EventCenter::AddListener(e, cb) : EventCenter::RemoveListener(e, cb); };
    toggle(EventDefine::ChaseStart, CallBack<>::Connect<&Bot::OnChaseStart>(this));
    toggle(EventDefine::ShowMask, CallBack<int>::Connect<&Bot::OnShowMask>(this));
    toggle(EventDefine::PlayerFind, CallBack<Transform*>::Connect<&Bot::OnPlayerFind>(this));
    toggle(EventDefine::NotHide, CallBack<>::Connect<&Bot::OnNotHide>(this));
    toggle(EventDefine::PlayerCatched, CallBack<>::Connect<&Bot::OnPlayerCatched>(this));
    toggle(EventDefine::Escape, CallBack<>::Connect<&Bot::OnEscape>(this));
}

void Bot::Say(const char* format, ...) {
    char line[256];
    // The stamp takes 11 characters for times below 10000 s ("[   3.50s] "), leaving 245 bytes for
    // the text and its terminator; a longer text is cut there.
    int n = std::snprintf(line, sizeof line, "[%7.2fs] ", static_cast<double>(world_.GetTime().time));
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n), format, args);
    va_end(args);
    transcript_ += line;
    transcript_ += '\n';
    if (out_) *out_ << line << "\n";
}

std::vector<std::string> Bot::Lines() const {
    std::vector<std::string> lines;
    // Say ends each entry with a newline, so find succeeds on every pass. For "a\nbc\n" the ends
    // are 1 and 4, then at becomes 5, the size, and the loop stops.
    for (size_t at = 0, end; at < transcript_.size(); at = end + 1) {
        end = transcript_.find('\n', at);
        lines.push_back(transcript_.substr(at, end - at));
    }
    return lines;
}

int Bot::Stage() const {
    GameManager* gm = GameManager::_instance.Get();
    return gm ? gm->currentSceneIndex : 0;
}

BotChoice Bot::ChoiceFor(int stage) const {
    if (plan_.empty()) return BotChoice::None;
    // Stages count from 1 and the plan from 0: with two entries, stage 1 takes entry 0 and stages
    // 2, 3 and later take entry 1. Stage 0, given when there is no controller, takes entry 0 too.
    size_t i = static_cast<size_t>(stage > 0 ? stage - 1 : 0);
    return plan_[i < plan_.size() ? i : plan_.size() - 1];
}

void Bot::BeforeFrame() {
    ++frame_;
    Input& input = world_.GetInput();
    // A key held down one frame and let go the next, as a person taps it.
    input.QueueKey(Key::Space, false);
    if (plan_.empty()) return;
    // The success page takes a moment to come in: NEXT is tapped once a second from a second
    // after the escape until a new level is loaded.
    if (pressNext && outcome_ == "escaped" && (nextTimer_ += world_.GetTime().unscaledDeltaTime) >= 1.0f) {
        // The timer moves only after an escape, because the conditions before the addition stop it
        // earlier. Starting again from zero gives a tap that came too soon another try a second
        // later.
        nextTimer_ = 0;
        TapNext();
    }
    // frame_ goes back to zero with each level, so the press comes on the tenth frame after a
    // level is first seen, and the release queued above ends it one frame later.
    if (!started_ && frame_ >= 10) {
        started_ = true;
        input.QueueKey(Key::Space, true);
    }
    if (!phaseOpen_ || tapped_ || phaseTime_ < phaseThink_) return;
    // Set before a card is chosen: a stage gets one attempt, even when the choice is None or the
    // card cannot be found.
    tapped_ = true;
    GameManager* gm = GameManager::_instance.Get();
    int stage = Stage();
    BotChoice choice = ChoiceFor(stage);
    if (choice == BotChoice::None || !gm) return;
    // Stage 0 wraps to a huge index, which fails the bounds test below and falls back to card 1,
    // as does a stage past the end of the list.
    size_t i = static_cast<size_t>(stage - 1);
    int right = i < gm->correctShifter.size() ? gm->correctShifter[i] : 1;
    int card = right;
    // A right card of 1 gives 2, and any other gives 1, so the result differs from the right one
    // without knowing how many cards the row has.
    if (choice == BotChoice::Wrong) card = right == 1 ? 2 : 1;
    if (choice == BotChoice::Look) {
        std::string seen;
        card = eyes ? eyes->Choose(world_, seen) : 0;
        Say("stage %d: looks at the picture: %s", stage, seen.empty() ? "no card's kind in it" : seen.c_str());
        // Card 0 stands for no choice, and the stage passes without a tap.
        if (card == 0) return;
    }
    if (choice == BotChoice::Random) {
        // Whatever the row holds: a level may show more or fewer cards than three.
        std::vector<int> shown = CardsOnScreen();
        if (!shown.empty()) card = shown[static_cast<size_t>(world_.GetRandom().Range(0, static_cast<int>(shown.size())))];
    }
    if (!TapCard(card)) Say("stage %d: card %d is not on the screen", stage, card);
}

std::vector<int> Bot::CardsOnScreen() const {
    std::vector<int> shown;
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || !gm->gameUI) return shown;
    std::vector<Card*> cards;
    gm->gameUI->GetComponentsInChildren<Card>(cards);
    for (Card* c : cards)
        if (c->Owner().ActiveInHierarchy()) shown.push_back(c->itemIndex);
    return shown;
}

bool Bot::TapAt(Component* c) {
    UIRect* rect = c ? c->GetComponent<UIRect>() : nullptr;
    if (!rect) return false;
    // The layout is updated before the rectangle is read, so that the tap goes to where the
    // component stands now.
    world_.System<UIEventSystem>().UpdateLayout();
    Vec2 at = rect->ScreenRect().Center();
    // Both halves of the tap are queued together at one point, for the world to take up when it
    // steps.
    world_.GetInput().QueuePointer({PointerEvent::Kind::Down, at, 0});
    world_.GetInput().QueuePointer({PointerEvent::Kind::Up, at, 0});
    return true;
}

// True means that a tap was queued, not that the card accepted it; the game's answer comes back
// through OnShowMask.
bool Bot::TapCard(int itemIndex) {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm || !gm->gameUI) return false;
    std::vector<Card*> cards;
    gm->gameUI->GetComponentsInChildren<Card>(cards);
    for (Card* c : cards)
        if (c->itemIndex == itemIndex) return TapAt(c);
    return false;
}

bool Bot::TapNext() {
    GameManager* gm = GameManager::_instance.Get();
    // Until the page exists, is active and reports its state as true, nothing is tapped, and
    // BeforeFrame tries again.
    if (!gm || !gm->pageSucceeded || !gm->pageSucceeded->Owner().ActiveInHierarchy() || !gm->pageSucceeded->State()) return false;
    std::vector<UIButton*> buttons;
    gm->pageSucceeded->Owner().GetComponentsInChildren<UIButton>(buttons);
    // The button bound to the level controller's NEXT, else the page's first.
    for (UIButton* b : buttons)
        for (const auto& call : b->PointerClick.Calls())
            if (call.method == "BtnNext") return TapAt(b);
    return !buttons.empty() && TapAt(buttons.front());
}

void Bot::AfterFrame() {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return;
    // Controllers are compared, not scene names, so a restart of the same scene is noticed too;
    // the names then only choose the wording.
    if (level_ != Ref<GameManager>(gm)) {
        // A new level (the first, the next one, or a reload): watch it from the start.
        const std::string& scene = world_.ActiveSceneName();
        if (level_.IsSet() && scene == levelScene_) Say("%s", "the level is loaded again");
        else if (level_.IsSet()) Say("a new level is loaded: %s", scene.c_str());
        level_ = gm;
        levelScene_ = scene;
        started_ = phaseOpen_ = tapped_ = caughtSaid_ = false;
        foundAt_ = 0;
        frame_ = 0;
        nextTimer_ = 0;
        levelStartTime_ = world_.GetTime().time;
        // Taken from the controller, so a level that does not begin at stage 1 is not told as
        // having passed a stage.
        stage_ = gm->currentSceneIndex;
        outcome_.clear();
        auto seekers = world_.FindComponents<EnemyController>(true);
        // Only the first seeker found is watched. With none, the reference stays empty and no
        // second look is told.
        seeker_ = seekers.empty() ? Ref<EnemyController>() : Ref<EnemyController>(seekers.front());
        lookingBack_ = false;
        secondLooks_.clear();
        // Eight second looks fit before push_back has to allocate in the middle of a frame.
        secondLooks_.reserve(8);
    }
    // Acts on a change only: a second look that lasts many frames is recorded once, on the frame
    // where it is first seen.
    if (EnemyController* e = seeker_.Get(); e && e->IsLookingBack() != lookingBack_) {
        lookingBack_ = !lookingBack_;
        if (lookingBack_) {
            secondLooks_.push_back(e->SecondLookStage());
            Say("stage %d: the seeker comes back for a second look", e->SecondLookStage());
        }
    }
    // The runner counts a stage on only when the seeker has passed it.
    if (gm->currentSceneIndex > stage_) {
        Say("stage %d: the seeker walks past", stage_);
        // Updated before the phase check below, so a stop that opens in this same frame is
        // announced and timed under the new stage.
        stage_ = gm->currentSceneIndex;
    }
    bool open = gm->gameUI && gm->gameUI->ActiveInHierarchy();
    // Only the change from closed to open starts a phase. Clearing tapped_ here is what allows the
    // next stage its tap.
    if (open && !phaseOpen_) {
        tapped_ = false;
        phaseTime_ = 0;
        GameUIManager* ui = GameUIManager::_instance.Get();
        // With thinkTime and exitLead both 1, a 2 s phase gives half a second of thought, a 5 s
        // phase gives 2 s held down to 1, and a phase no longer than exitLead gives 0.
        float length = PhaseLength(ui, stage_);
        // A quick player still taps before the phase's exit begins, however short the phase.
        phaseThink_ = ui ? std::clamp(0.5f * (length - ui->exitLead), 0.0f, thinkTime) : thinkTime;
        char buf[96];
        std::snprintf(buf, sizeof buf, "stage %d: the runner stops; hide phase of %.1f s", stage_, static_cast<double>(length));
        // Only what happens is said, never the plan: a replay's watching bot must tell the
        // recorded run's story word for word.
        Say("%s", buf);
    }
    if (open) phaseTime_ += world_.GetTime().deltaTime;
    phaseOpen_ = open;
    // The outcome is settled once and stays until a new level clears it. Failure is tested first,
    // so it wins if both flags are set.
    if (outcome_.empty()) {
        if (gm->isGameFailed) outcome_ = "caught";
        else if (gm->isGameSucceeded) outcome_ = "escaped";
        if (!outcome_.empty()) {
            outcomeTime_ = world_.GetTime().time;
            outcomeStage_ = gm->currentSceneIndex;
        }
        if (!outcome_.empty()) Say("outcome: %s%s", outcome_.c_str(), outcome_ == "escaped" ? " (the vehicle drives off)" : "");
    }
}

void Bot::OnChaseStart() { Say("%s", "start: the runner and the seeker set off"); }

void Bot::OnShowMask(int itemIndex) {
    GameManager* gm = GameManager::_instance.Get();
    int stage = Stage();
    // Stays empty when no card in the row has both this index and a name.
    const char* name = "";
    if (gm && gm->gameUI)
        gm->gameUI->ForEachComponentInChildren<Card>([&](Card* c) {
            if (c->itemIndex == itemIndex && c->name) name = c->name->Term().c_str();
        });
    // A stage outside the list fails the bounds test, as in BeforeFrame, but here the card is then
    // told as wrong.
    size_t i = static_cast<size_t>(stage - 1);
    bool right = gm && i < gm->correctShifter.size() && gm->correctShifter[i] == itemIndex;
    Say("stage %d: tapped card %d \"%s\" (%s)", stage, itemIndex, name, right ? "right" : "wrong");
}

// The seeker announces a find at every touch of a spot; the player sees one find per stage.
void Bot::OnPlayerFind(Transform*) {
    if (foundAt_ == Stage()) return;
    // Keeping the stage number lets the next stage's find be told, and the reset to 0 on a new
    // level lets stage 1 be told again.
    foundAt_ = Stage();
    Say("stage %d: the seeker finds the hiding spot", foundAt_);
}

float Bot::PhaseLength(const GameUIManager* ui, int stage) {
    if (!ui) return 0;
    size_t i = static_cast<size_t>(stage - 1);
    return stage >= 1 && i < ui->stageHideTimes.size() ? ui->stageHideTimes[i] : ui->hideTime;
}

void Bot::OnNotHide() { Say("stage %d: no disguise chosen; the seeker comes for the runner", Stage()); }

void Bot::OnPlayerCatched() {
    // Further catch events are dropped until AfterFrame sees a new level and clears the flag.
    if (caughtSaid_) return;
    caughtSaid_ = true;
    Say("stage %d: the seeker catches the runner", Stage());
}

void Bot::OnEscape() { Say("%s", "the runner reaches the escape vehicle"); }

} // namespace hs::app
