#pragma once
// Writes a world's objects back out as a scene document that the loader reads again to the same
// values. Every object gets an id ("1", "2"… in file order) so that references survive;
// components of types the registry does not know are left out, and so are fields that hold
// their default.
#include "engine/core/World.h"
#include "engine/data/FieldCodec.h"

namespace hs {

class SceneWriter {
public:
    static Json Write(const World& world);
};

} // namespace hs
