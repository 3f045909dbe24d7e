#pragma once
// What the renderer draws, kept per type as components go live (enabled, created, on an object
// active in hierarchy) and stop being live, so a frame never scans the whole scene for them.
// Each list keeps the order in which its members went live; taking one out costs no shift of
// the rest (the gap is closed the next time the list is read). Going live and leaving again
// reuses the list's memory, so objects shown and hidden in play cost no allocation.
#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

namespace hs {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class Outline;
class ParticleEmitter;
class PostVolume;
class SpriteRenderer;
class WorldText;

template <class T>
class LiveList {
public:
    void Add(T* c) {
        if (items_.size() == items_.capacity()) {
            if (gaps_) Close();
            if (items_.size() == items_.capacity()) Reserve(c->GetWorld());
        }
        if (!where_.emplace(c, items_.size()).second) return;
        items_.push_back(c);
    }
    void Remove(T* c) {
        auto it = where_.find(c);
        if (it == where_.end()) return;
        items_[it->second] = nullptr;
        where_.erase(it);
        ++gaps_;
    }
    const std::vector<T*>& Items() {
        if (gaps_) Close();
        return items_;
    }
    size_t Size() const { return where_.size(); }

private:
    // Room for every such component the world holds, shown or not, and half as many again: a
    // list that grows as objects are shown in play would allocate there. Only when full, so the
    // count over the world is made a few times per level at most.
    void Reserve(const World& world) {
        size_t n = 0;
        for (const auto& o : world.Objects())
            for (const auto& comp : o->Components()) n += dynamic_cast<const T*>(comp.get()) != nullptr;
        n += std::max<size_t>(16, n / 2);
        if (n <= items_.capacity()) return;
        items_.reserve(n);
        where_.reserve(n);
        // The node pool is filled now too: keys that no component can have (odd addresses) go in
        // and out again, and their nodes wait in the pool for the real ones.
        size_t have = where_.size();
        for (size_t i = have; i < n; ++i) where_.emplace(reinterpret_cast<const T*>(2 * i + 1), 0);
        for (size_t i = have; i < n; ++i) where_.erase(reinterpret_cast<const T*>(2 * i + 1));
    }
    void Close() {
        size_t n = 0;
        for (T* c : items_)
            if (c) {
                where_[c] = n;
                items_[n++] = c;
            }
        items_.resize(n);
        gaps_ = 0;
    }
    std::vector<T*> items_;
    // The map's nodes come back to this pool when members leave and are taken again by the
    // next that join.
    std::pmr::unsynchronized_pool_resource nodes_;
    std::pmr::unordered_map<const T*, size_t> where_{&nodes_};
    size_t gaps_ = 0;
};

class RenderLists final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::Render; }

    template <class T> LiveList<T>& Of() {
        if constexpr (std::is_same_v<T, MeshRenderer>) return meshes_;
        else if constexpr (std::is_same_v<T, SpriteRenderer>) return sprites_;
        else if constexpr (std::is_same_v<T, LineRenderer>) return lines_;
        else if constexpr (std::is_same_v<T, ParticleEmitter>) return particles_;
        else if constexpr (std::is_same_v<T, WorldText>) return texts_;
        else if constexpr (std::is_same_v<T, Light>) return lights_;
        else if constexpr (std::is_same_v<T, Outline>) return outlines_;
        else if constexpr (std::is_same_v<T, PostVolume>) return postVolumes_;
        else {
            static_assert(std::is_same_v<T, Camera>, "not a kind the renderer lists");
            return cameras_;
        }
    }
    // An empty list when the world has none of them yet.
    template <class T> static const std::vector<T*>& Live(const World& world) {
        static const std::vector<T*> none;
        RenderLists* lists = world.FindSystem<RenderLists>();
        return lists ? lists->Of<T>().Items() : none;
    }
    // For the listed components' enable and disable hooks.
    template <class T> static void Joined(T& c) { c.GetWorld().template System<RenderLists>().template Of<T>().Add(&c); }
    template <class T> static void Left(T& c) {
        if (auto* lists = c.GetWorld().template FindSystem<RenderLists>()) lists->template Of<T>().Remove(&c);
    }

private:
    LiveList<MeshRenderer> meshes_;
    LiveList<SpriteRenderer> sprites_;
    LiveList<LineRenderer> lines_;
    LiveList<ParticleEmitter> particles_;
    LiveList<WorldText> texts_;
    LiveList<Light> lights_;
    LiveList<Outline> outlines_;
    LiveList<PostVolume> postVolumes_;
    LiveList<Camera> cameras_;
};

} // namespace hs
