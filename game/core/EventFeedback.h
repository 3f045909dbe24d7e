#pragma once
// Sound and touch feedback for a moment of the game, set in scene data: when one of its events
// is broadcast on the event bus (or when an editor-bound event calls Play, or before its first
// frame if asked) it plays its sound descriptor through the sound manager and triggers its
// haptic pattern through the haptics service. Gameplay code stays silent; a level says where
// its sounds go by placing these. A looping sound it started is stopped when the component is
// destroyed, so a reloaded level never stacks a second loop on the first. The descriptor is
// shared with the resource cache; the voice belongs to the sound manager's pool.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "engine/services/HapticTypes.h"
#include "game/core/EventDefine.h"

namespace hs {

class AudioData;
class AudioUnit;
class Transform;

class EventFeedback : public Component {
public:
    std::vector<EventDefine> events;  // broadcasts that play the feedback
    AssetRef<AudioData> audioData;    // none: no sound
    HapticTypes hapticType = HapticTypes::None;  // None: no haptic request
    bool playOnStart = false;         // also before the first frame
    bool once = false;                // at most one play in the component's life
    bool skipClear = false;           // an int event's -1 (clear everything) plays nothing
    bool follow = false;              // the sound moves with this object while it plays

    // Plays the sound and the haptic pattern now (unless `once` has been used up).
    void Play();
    int PlayCount() const { return playCount; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Listen(bool add);
    void OnEvent() { Play(); }
    void OnIndex(int index);
    void OnTransform(Transform*) { Play(); }

    int playCount = 0;
    Ref<AudioUnit> voice;
};

} // namespace hs
