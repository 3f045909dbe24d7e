/*
 * Starts a shake by handing the camera system a copy of the current settings, stamped with its
 * present time. Later field changes affect only later shakes, and repeated calls add up instead of
 * replacing each other.
 */
#include "engine/vcam/ImpulseSource.h"

#include "engine/core/World.h"
#include "engine/vcam/CameraSystem.h"
#include "engine/data/Reflect.h"

namespace hs {

void ImpulseSource::GenerateImpulse() {
    CameraSystem& sys = GetWorld().System<CameraSystem>();
    sys.AddImpulse({sys.Now(), amplitude, duration, frequency, direction});
}

HS_COMPONENT(ImpulseSource) {
    type.Field("amplitude", &ImpulseSource::amplitude);
    type.Field("duration", &ImpulseSource::duration);
    type.Field("frequency", &ImpulseSource::frequency);
    type.Field("direction", &ImpulseSource::direction);
    type.Method("GenerateImpulse", &ImpulseSource::GenerateImpulse);
}

} // namespace hs
