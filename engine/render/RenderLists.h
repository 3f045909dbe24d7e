#pragma once
// What the renderer draws, kept per type as components go live (enabled, created, on an object
// active in hierarchy) and stop being live, so a frame never scans the whole scene for them.
// Each list keeps the order in which its members went live; taking one out costs no shift of
// the rest (the gap is closed the next time the list is read). Going live and leaving again
// reuses the list's memory, so objects shown and hidden in play cost no allocation.
#include <algorithm>
#include <cstddef>
#include <type_traits>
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
class ModelRenderer;
class Outline;
class ParticleEmitter;
class PostVolume;
class SpriteRenderer;
class WorldText;

template <class T>
class LiveList {
public:
    void Add(T* c) {
        Component* k = c;
        if (k->liveSlot_ != kNone) return;
        if (items_.size() == items_.capacity()) {
            if (gaps_) Close();
            if (items_.size() == items_.capacity()) Reserve(c->GetWorld());
        }
        k->liveSlot_ = static_cast<uint32_t>(items_.size());
        items_.push_back(c);
    }
    void Remove(T* c) {
        Component* k = c;
        if (k->liveSlot_ == kNone || k->liveSlot_ >= items_.size() || items_[k->liveSlot_] != c) return;
        items_[k->liveSlot_] = nullptr;
        k->liveSlot_ = kNone;
        ++gaps_;
    }
    // Room for every component of the kind the world holds, live or not, so that showing the
    // ones a scene keeps hidden (a disguise, a prop a card shows) costs no allocation in play.
    void Fit(const World& world) {
        size_t n = 0;
        for (const auto& o : world.Objects())
            for (const auto& comp : o->Components()) n += dynamic_cast<const T*>(comp.get()) != nullptr;
        if (n > items_.capacity()) items_.reserve(n + std::max<size_t>(16, n / 2));
    }
    const std::vector<T*>& Items() {
        if (gaps_) Close();
        return items_;
    }
    size_t Size() const { return items_.size() - gaps_; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Room for every such component the world holds, shown or not, and half as many again: a
    // list that grows as objects are shown in play would allocate there. Only when full, so the
    // count over the world is made a few times per level at most.
    void Reserve(const World& world) {
        size_t n = 0;
        for (const auto& o : world.Objects())
            for (const auto& comp : o->Components()) n += dynamic_cast<const T*>(comp.get()) != nullptr;
        items_.reserve(std::max(items_.capacity() * 2, n + std::max<size_t>(16, n / 2)));
    }
    void Close() {
        size_t n = 0;
        for (T* c : items_)
            if (c) {
                static_cast<Component*>(c)->liveSlot_ = static_cast<uint32_t>(n);
                items_[n++] = c;
            }
        items_.resize(n);
        gaps_ = 0;
    }
    // Each member knows its place (Component::liveSlot_), so joining and leaving cost no lookup.
    std::vector<T*> items_;
    size_t gaps_ = 0;
};

class RenderLists final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    FrameStage Stage() const override { return FrameStage::Render; }
    // A scene is counted whole on the two frames after it loads (its objects' first Start
    // instantiates templates), not while it loads, when the lists only know what came first.
    void FrameUpdate(const Time&) override;

    template <class T> LiveList<T>& Of() {
        if constexpr (std::is_same_v<T, MeshRenderer>) return meshes_;
        else if constexpr (std::is_same_v<T, ModelRenderer>) return models_;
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
    LiveList<ModelRenderer> models_;
    LiveList<SpriteRenderer> sprites_;
    LiveList<LineRenderer> lines_;
    LiveList<ParticleEmitter> particles_;
    LiveList<WorldText> texts_;
    LiveList<Light> lights_;
    LiveList<Outline> outlines_;
    LiveList<PostVolume> postVolumes_;
    LiveList<Camera> cameras_;
    uint64_t loads_ = 0;
    int fitFrames_ = 0;
};

} // namespace hs
