/*
 * Answers a web page's questions about the running game with a JSON snapshot, in Emscripten builds
 * only. ExposeToPage stores the world's address, and each call of hs_probe, exported with C
 * linkage for the page's script, builds a fresh snapshot from it. Until both that address and a
 * GameManager exist, the snapshot holds nothing but a loading phase. Elsewhere ExposeToPage has an
 * empty body, so its callers need no platform check.
 */
#include "app/PageProbe.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/CampaignPlay.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/ui/UIPage.h"

namespace hs::app {

namespace {

// Borrowed, not owned: the world has to outlive the probes made after ExposeToPage.
World* gWorld = nullptr;

nlohmann::json Place(World& w, UIRect* rect) {
    const Display& d = w.System<Display>();
    Vec2 c = rect->ScreenRect().Center();
    // Screen y grows upwards while the page counts from the top, hence the flip: a centre 480
    // pixels up a 1920 pixel display gives 1 - 0.25 = 0.75.
    return {{"x", c.x / static_cast<float>(d.PixelWidth())}, {"y", 1.0f - c.y / static_cast<float>(d.PixelHeight())}};
}

std::string Probe() {
    nlohmann::json j;
    GameManager* gm = GameManager::_instance.Get();
    if (!gWorld || !gm) {
        j["phase"] = "loading";
        return j.dump();
    }
    World& w = *gWorld;
    w.System<UIEventSystem>().UpdateLayout();
    auto shown = [](auto& ref) { return ref && ref->Owner().ActiveInHierarchy(); };
    SceneObject* start = w.FindByName("StartButton");
    bool hide = gm->gameUI && gm->gameUI->ActiveInHierarchy();
    // The order decides when several are active: a result page wins over the card UI, and that
    // over the start button.
    if (shown(gm->pageSucceeded)) j["phase"] = "success";
    else if (shown(gm->pageFailed)) j["phase"] = "failure";
    else if (hide) j["phase"] = "hide";
    else if (!gm->isGameStart && start && start->ActiveInHierarchy()) j["phase"] = "start";
    else j["phase"] = "playing";
    j["stage"] = gm->currentSceneIndex;
    j["time"] = w.GetTime().time;
    j["clicks"] = w.System<UIEventSystem>().LastClickCount();
    j["sceneScale"] = w.System<Display>().SceneScale();
    if (const CampaignPlay* play = CampaignPlay::Of(w)) j["level"] = play->LevelNumber();
    if (start && start->ActiveInHierarchy())
        if (UIRect* r = start->GetComponent<UIRect>()) j["start"] = Place(w, r);
    j["cards"] = nlohmann::json::array();
    if (hide) {
        std::vector<Card*> cards;
        gm->gameUI->GetComponentsInChildren<Card>(cards);
        // Stages count from 1. At stage 0 the index wraps to a huge value, fails the bounds check
        // below and leaves right at 0.
        size_t i = static_cast<size_t>(gm->currentSceneIndex - 1);
        int right = i < gm->correctShifter.size() ? gm->correctShifter[i] : 0;
        for (Card* c : cards) {
            UIRect* r = c->GetComponent<UIRect>();
            if (!r) continue;
            nlohmann::json card = Place(w, r);
            card["index"] = c->itemIndex;
            card["right"] = c->itemIndex == right;
            j["cards"].push_back(card);
        }
    }
    return j.dump();
}

} // namespace

void ExposeToPage(World& world) { gWorld = &world; }

} // namespace hs::app

extern "C" EMSCRIPTEN_KEEPALIVE const char* hs_probe() {
    // Static, so the returned pointer stays valid after the call; the next probe overwrites it.
    static std::string last;
    last = hs::app::Probe();
    return last.c_str();
}

#else

namespace hs::app {

void ExposeToPage(World&) {}

} // namespace hs::app

#endif
