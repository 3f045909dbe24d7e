#pragma once
// Turns the UI event system's pointer and navigation events on its scene object into
// editor-bound events, adding a haptic pulse and a click sound on pointer down, a double-click
// event, and a key that stands in for the pointer. What a button does is wired to its events
// in the data. The scene owns the button; the sound is a shared asset it only refers to.
#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/data/AssetRef.h"
#include "engine/data/EditorEvent.h"
#include "engine/data/FieldCodec.h"
#include "engine/services/HapticTypes.h"
#include "engine/ui/PointerHandler.h"
#include "game/audio/AudioData.h"

namespace hs {

// Keys in the data by their stable names ("Space", "R"); "None" is no key.
template <> struct FieldCodec<Key> {
    static bool Read(const Json& j, Key& out, ReadContext& ctx);
    static Json Write(const Key& v, WriteContext& ctx);
};

class UIButton : public Component, public PointerHandler {
public:
    EditorEvent PointerEnter;
    EditorEvent PointerExit;
    EditorEvent PointerDown;
    EditorEvent PointerUp;
    EditorEvent PointerClick;
    EditorEvent PointerClickDouble;
    EditorEvent PointerMove;
    AssetRef<AudioData> audioClick;
    HapticTypes hapticType = HapticTypes::None;
    Key altKey = Key::Unknown;

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;
    void OnMove(const MoveEventData& data) override;

    void OnUpdate() override;
};

} // namespace hs
