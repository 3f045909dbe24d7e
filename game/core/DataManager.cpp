/*
 * Leaves finding the instance to ServiceInstance, handing it the shared static reference and the
 * resource name, and registers both asset fields.
 */
#include "game/core/DataManager.h"

#include "engine/data/Reflect.h"
#include "game/core/ServiceInstance.h"

namespace hs {

Ref<DataManager> DataManager::instance;

DataManager& DataManager::Instance(World& world) {
    return ServiceInstance<DataManager>(world, instance, "SYS Data Manager");
}

HS_COMPONENT(DataManager) {
    type.Field("prefabCategory", &DataManager::prefabCategory);
    type.Field("globalData", &DataManager::globalData);
}

} // namespace hs
