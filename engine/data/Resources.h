#pragma once
// A world's access to its data folder: templates instantiated by resource name, assets loaded
// by path (one object per path), all from the world's data folder. Names never reach outside the
// data folder. Owned by the world as one of its systems; it has no frame work of its own.
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/data/AssetRef.h"
#include "engine/data/DataLoader.h"

namespace hs {

class Resources final : public WorldSystem {
public:
    explicit Resources(World& world) : WorldSystem(world), loader_(world.Settings().dataDir) {}
    FrameStage Stage() const override { return FrameStage::Sequences; }

    static Resources& Of(World& world) { return world.System<Resources>(); }

    // The world's data folder (WorldSettings::dataDir).
    const std::string& DataDir() const { return loader_.DataDir(); }
    DataLoader& Loader() { return loader_; }

    // Creates the template's objects under `parent` with their creation hooks run inside the
    // call. Returns the (first) root, or null with every problem logged.
    SceneObject* Instantiate(const std::string& nameOrPath, Transform* parent = nullptr);
    static SceneObject* InstantiateTemplate(World& world, const std::string& nameOrPath, Transform* parent = nullptr) {
        return Of(world).Instantiate(nameOrPath, parent);
    }

    // An asset by path or resource name; empty with every problem logged.
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info* expected = nullptr,
                                     bool (*isT)(const Asset*) = nullptr);
    template <class T> AssetRef<T> Load(const std::string& pathOrName) {
        auto a = LoadAsset(pathOrName, &typeid(T), [](const Asset* p) { return dynamic_cast<const T*>(p) != nullptr; });
        return AssetRef<T>(std::dynamic_pointer_cast<T>(a));
    }

private:
    DataLoader loader_;
};

} // namespace hs
