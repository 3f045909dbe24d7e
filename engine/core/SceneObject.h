#pragma once
// An entity of the scene: a name, a tag, a layer, its own active flag, a transform and an
// ordered list of components. The world owns it; code holds Ref<SceneObject>.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace hs {

class World;

class SceneObject final : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable or disable hooks of the subtree inside the call, in order.
    void SetActive(bool active);

    // Survives scene loads; applies to the whole tree this object belongs to.
    void KeepAcrossLoads();
    bool IsKeptAcrossLoads() const;
    bool IsDestroyRequested() const { return destroyRequested_; }

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }

    // Adds a component. Outside of a world construction pass its creation and enable hooks
    // run inside the call when the object is active in hierarchy.
    template <class T, class... A> T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c), HookMaskOf<T>());
        return ref;
    }
    // For the type registry, which creates components from a type name.
    Component& AddCreatedComponent(std::unique_ptr<Component> c, uint32_t hooks) { return Attach(std::move(c), hooks); }

    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->deleted_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> r;
        ForEachComponent<T>([&](T* t) { r.push_back(t); });
        return r;
    }
    // Per-frame paths visit in place instead: no vector is made.
    template <class T, class F> void ForEachComponent(F&& f) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->deleted_) f(t);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->Parent())
            if (T* c = t->Owner().GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = GetComponent<T>()) return c;
        for (Transform* ch : transform_->Children())
            if (T* c = ch->Owner().GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        ForEachComponentInChildren<T>([&](T* c) { out.push_back(c); }, includeInactive);
    }
    // The same walk visiting in place. f must not change the hierarchy under it.
    template <class T, class F> void ForEachComponentInChildren(F&& f, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        ForEachComponent<T>(f);
        for (Transform* ch : transform_->Children()) ch->Owner().ForEachComponentInChildren<T>(f, includeInactive);
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Those of them that take trigger contacts, in the same order: a contact reaches them
    // without a look at the rest, however many colliders the object carries.
    const std::vector<Component*>& ContactListeners() const { return contactListeners_; }
    // "Parent/Child/Grandchild" from the root.
    std::string Path() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    Component& Attach(std::unique_ptr<Component> c, uint32_t hooks);
    void HierarchyChanged();
    void RecomputeActive(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAcrossLoads_ = false;
    bool destroyRequested_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Component*> contactListeners_;
};

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

} // namespace hs
