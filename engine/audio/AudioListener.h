#pragma once
// Where the world is heard from: the main camera's object carries one. The audio system hears
// from the first active listener; with none it hears from the origin looking along +Z.
#include "engine/core/Component.h"

namespace hs {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hs
