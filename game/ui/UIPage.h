#pragma once
// Makes a block of UI a page that opens and closes: In and Out each complete after their own
// delay of scaled time, then play their sound and invoke their event. A page can also activate
// its scene object when opened and deactivate it a while after closing. It animates nothing
// itself: what a page shows while it opens or closes is wired to its events in the data. The
// page's scene owns it; the sounds are shared assets it only refers to.
#include "engine/core/Component.h"
#include "engine/data/AssetRef.h"
#include "engine/data/EditorEvent.h"
#include "engine/data/Reflect.h"
#include "game/audio/AudioData.h"

namespace hs {

class UIPage : public Component {
public:
    bool triggerInOnStart = false;
    bool activeWhenIn = false;
    bool disactiveWhenOut = false;
    float delayDisactive = 1.0f;
    float delayIn = 0;
    float delayOut = 0;
    AssetRef<AudioData> audioIn;
    AssetRef<AudioData> audioOut;
    EditorEvent onIn;
    EditorEvent onOut;

    void In();
    void Out();
    bool State() const { return state; }
    // Stored at once, then In or Out runs even when the value is the one the page has.
    void SetState(bool value);

    void OnStart() override;

private:
    HS_REFLECT_FRIEND(UIPage);
    Sequence In_Internal();
    Sequence Out_Internal();
    Sequence Disactive();

    bool state = false;
};

} // namespace hs
