#pragma once
// The game's haptics service: plays a haptic pattern through the haptics package unless the
// component is disabled (which mutes all haptic feedback). One instance per world, made on the
// first Instance read from the resource "SYS Haptic Manager" and kept across scene loads; a
// copy placed in a scene is not the instance. The world owns the object; the class only holds
// a handle to it.
//
// Instance takes the world explicitly: every caller is a component that has its world at
// hand, and the engine keeps no hidden "current world" that tests with several worlds would
// have to juggle.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/HapticTypes.h"

namespace hs {

class HapticManager : public Component {
public:
    static HapticManager& Instance(World& world);
    void Trigger(HapticTypes type);

protected:
    // Makes the world's haptics record now, so the first pattern played in a game allocates nothing.
    void OnCreate() override;

private:
    static Ref<HapticManager> instance;
};

} // namespace hs
