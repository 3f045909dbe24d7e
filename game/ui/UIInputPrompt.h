#pragma once
// Makes a prompt ask for the input the player has: on its scene object's text label it shows
// `tapText` on a platform met by touch first and after a touch, and `keyText` otherwise and
// after a key, each through the language tables. A mouse click changes nothing: the desktop's
// player has the keyboard too.
#include <string>

#include "engine/core/Component.h"

namespace hs {

class UIInputPrompt : public Component {
public:
    std::string keyText;
    std::string tapText;

    void OnEnable() override;
    void OnUpdate() override;

private:
    void Show(bool tap);
    bool tap_ = false;
    bool shown_ = false;
};

} // namespace hs
