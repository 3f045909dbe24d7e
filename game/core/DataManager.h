#pragma once
// The game's data service: hands out the two global data assets. One instance per world, made
// on the first read from the resource "SYS Data Manager" and kept across scene loads; a copy
// placed in a scene is not the instance. Takes the world explicitly, like HapticManager.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "game/core/GlobalData.h"
#include "game/core/PrefabCategory.h"

namespace hs {

class DataManager : public Component {
public:
    static DataManager& Instance(World& world);
    static hs::PrefabCategory* PrefabCategory(World& world) { return Instance(world).prefabCategory.Get(); }
    static hs::GlobalData* GlobalData(World& world) { return Instance(world).globalData.Get(); }

    AssetRef<hs::PrefabCategory> prefabCategory;
    AssetRef<hs::GlobalData> globalData;

private:
    static Ref<DataManager> instance;
};

} // namespace hs
