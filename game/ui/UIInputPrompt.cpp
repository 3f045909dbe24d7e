#include "game/ui/UIInputPrompt.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/ui/TextLabel.h"

namespace hs {

void UIInputPrompt::OnEnable() {
    // Before any input, the platform's own way; after, what the player last used.
    if (!shown_) tap_ = GetWorld().GetInput().TouchFirst();
    Show(tap_);
}

void UIInputPrompt::OnUpdate() {
    const Input& in = GetWorld().GetInput();
    bool tap = tap_;
    for (const KeyEvent& k : in.KeyEvents())
        if (k.down) tap = false;
    for (const PointerEvent& p : in.PointerEvents())
        if (p.kind == PointerEvent::Kind::Down && Input::IsTouch(p)) tap = true;
    Show(tap);
}

// Writes the label only when it shows something else, so a steady frame costs a comparison.
void UIInputPrompt::Show(bool tap) {
    tap_ = tap;
    shown_ = true;
    const std::string& text = tap ? tapText : keyText;
    if (TextLabel* label = GetComponent<TextLabel>(); label && !text.empty() && label->Text() != text) label->SetText(text);
}

HS_COMPONENT(UIInputPrompt) {
    type.Field("keyText", &UIInputPrompt::keyText);
    type.Field("tapText", &UIInputPrompt::tapText);
}

} // namespace hs
