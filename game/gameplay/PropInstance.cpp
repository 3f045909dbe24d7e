#include "game/gameplay/PropInstance.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"

namespace hs {

void PropInstance::OnCreate() {
    // A template that cannot be built is logged by the data layer; the object stays bare.
    if (prop) prop.Instantiate(GetWorld(), &GetTransform());
}

HS_COMPONENT(PropInstance) {
    type.Field("prop", &PropInstance::prop);
}

} // namespace hs
