#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/UIInputPrompt.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

struct PromptCase {
    const char* name;
    bool touchFirst;
    // Frame by frame: 'k' a key goes down, 't' a finger touches, 'm' the mouse clicks, '.' nothing;
    // after each frame the prompt shows `shown` ('K' the key text, 'T' the tap text).
    const char* input;
    const char* shown;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class InputPrompt : public ::testing::TestWithParam<PromptCase> {};

// The start text asks for what the player has: a key on the desktop, a tap in the browser and
// once a finger touched the screen; a mouse click is no reason to change it.
TEST_P(InputPrompt, ShowsTheTextOfTheInputLastUsed) {
    const PromptCase& c = GetParam();
    test::TestWorld w;
    w.world().GetInput().SetTouchFirst(c.touchFirst);
    SceneObject& hint = w.Create("Hint");
    TextLabel& label = hint.AddComponent<TextLabel>();
    label.text = "SPACE TO RUN";
    UIInputPrompt& prompt = hint.AddComponent<UIInputPrompt>();
    prompt.keyText = "SPACE TO RUN";
    prompt.tapText = "TAP TO RUN";
    Input& in = w.world().GetInput();
    for (size_t f = 0; c.input[f]; ++f) {
        in.QueueKey(Key::Space, false);
        if (c.input[f] == 'k') in.QueueKey(Key::Space, true);
        if (c.input[f] == 't') in.QueuePointer({PointerEvent::Kind::Down, {10, 10}, 1});
        if (c.input[f] == 'm') in.QueuePointer({PointerEvent::Kind::Down, {10, 10}, 0});
        w.Step();
        EXPECT_EQ(label.Text(), c.shown[f] == 'T' ? "TAP TO RUN" : "SPACE TO RUN") << "after frame " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InputPrompt,
                         ::testing::Values(PromptCase{"DesktopKeepsTheKeyPrompt", false, "..m.", "KKKK"},
                                           PromptCase{"ATouchAsksForATap_AKeyForTheKeyAgain", false, ".t.k.", "KTTKK"},
                                           PromptCase{"TheBrowserAsksForATapFromTheStart", true, ".m.k.t", "TTTKKT"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
