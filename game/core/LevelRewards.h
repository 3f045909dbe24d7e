#pragma once
// The rewards of one level: the coins of each stage passed, which the HUD floaters pay out and
// a counter on the HUD takes in as they land on it, and the stars of the result. Three stars
// for a level won with the right card as the first tap at every stage; each stage where the
// first tap was another card, or that was tried again after a catch, costs one, down to one
// star for any win. The level controller banks both with the win. The scene owns it and the
// labels and images it writes to.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"

namespace hs {

class Image;
class TextLabel;
class TweenScale;

class LevelRewards : public Component {
public:
    Ref<TextLabel> coinLabel;     // on the HUD: the player's coins, with this level's landed so far
    Ref<TweenScale> coinPunch;    // played as each floater lands on the counter; optional
    Ref<TextLabel> resultCoins;   // on the success page: counts up to the level's coins
    std::vector<Ref<Image>> resultStars;  // on the success page, first to third
    std::vector<Ref<TweenScale>> starPops; // played for each star won, in order; optional
    Color starOn{1.0f, 0.82f, 0.2f, 1.0f};
    Color starOff{0.35f, 0.35f, 0.42f, 0.9f};
    float countSeconds = 1.0f;    // real seconds the result's coins take to count up
    float starSeconds = 0.25f;    // real seconds between the stars' pops

    // A floater pays out `coins` (UIHudReward).
    void Earn(int coins);
    // The HUD counter takes in every coin earned so far; bound to the HUD area's landing and to
    // the wardrobe's changes.
    void ShowCoins();
    // Counts the coins up and shows the stars; bound to the success page's opening.
    void ShowResult();

    int LevelCoins() const { return earned_; }
    int Misses() const { return misses_; }
    int Stars() const;
    // What the HUD counter shows: the player's coins with this level's.
    int Wallet() const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Listen(bool add);
    void Tapped(int itemIndex);
    void SetCount(TextLabel* label, int value);
    Sequence CountUp();

    int earned_ = 0;
    int misses_ = 0;
    int stage_ = 0;    // the stage last seen on the level controller
    bool tapped_ = false;      // the current stage has had a tap
    bool allRight_ = false;    // and every tap was the right card
    bool retried_ = false;     // the current stage is played again after a catch
};

} // namespace hs
