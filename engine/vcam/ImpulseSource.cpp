#include "engine/vcam/ImpulseSource.h"

#include "engine/core/World.h"
#include "engine/vcam/CameraSystem.h"

namespace hs {

void ImpulseSource::GenerateImpulse() {
    CameraSystem& sys = GetWorld().System<CameraSystem>();
    sys.AddImpulse({sys.Now(), amplitude, duration, frequency, direction});
}

} // namespace hs
