#pragma once
// A component of the toolkit with no fields and no behaviour; scenes may carry it.
#include "engine/core/Component.h"

namespace hs {

class ResourcesManger : public Component {
public:
    void OnStart() override {}
    void OnUpdate() override {}
};

} // namespace hs
