#pragma once
// The shared step of the resource-backed services (HapticManager, DataManager): when the
// stored instance is missing (never set, destroyed, or of another world), instantiate the
// resource, take the new object's component of the class and keep the object across scene
// loads. A missing or broken resource has already been logged by the loader; the service is
// then made on a bare object so that callers never meet a null service, and the world is told
// it cannot play on: a level without its sound manager (say) is not the level asked for.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"

namespace hs {

template <class T> T& ServiceInstance(World& world, Ref<T>& stored, const char* resource) {
    if (T* live = stored.Get(); live && &live->GetWorld() == &world && !live->Owner().IsDestroyRequested()) return *live;
    T* found = nullptr;
    SceneObject* root = Resources::InstantiateTemplate(world, resource);
    if (root) {
        found = root->GetComponent<T>();
        if (!found) found = root->GetComponentInChildren<T>(true);
        if (!found) Log::Error("resource '", resource, "': no ", DemangledTypeName(typeid(T)), " component on its object");
    }
    if (!found) {
        world.ReportFatalProblem(std::string("resource '") + resource + "' was refused (its problems are listed above); " +
                                 "the game cannot run without its " + DemangledTypeName(typeid(T)));
        if (!root) root = &world.CreateObject(resource);
        found = &root->AddComponent<T>();
    }
    root->KeepAcrossLoads();
    stored = Ref<T>(found);
    return *found;
}

} // namespace hs
