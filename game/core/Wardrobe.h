#pragma once
// The looks a player can dress the runner in, a data asset: each a name (a term of the language
// tables), the runner's model in that look, its price in coins (0: free to wear) and the
// picture its button shows. Which ones are bought and worn is the player's progress.
#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/AssetRef.h"
#include "engine/render/Model.h"
#include "engine/ui/Sprite.h"

namespace hs {

class Wardrobe : public Asset {
public:
    struct Look {
        std::string name;
        AssetRef<Model> model;
        int price = 0;
        AssetRef<Sprite> picture;
    };
    std::vector<Look> looks;

    // Null when no look has the name.
    const Look* Find(const std::string& name) const;
};

} // namespace hs
