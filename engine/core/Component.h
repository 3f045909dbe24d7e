#pragma once
// A behaviour attached to a scene object. The world calls its hooks; a component that does not
// override a hook is never put in that hook's list, so it costs nothing for it.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace hs {

class SceneObject;
class Transform;
class World;
class Collider;
struct Time;

enum HookBit : uint32_t {
    kHookStart = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookPhysicsStep = 1u << 2,
    kHookTriggerContact = 1u << 3,
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const Time& GetTime() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, created, and on an object that is active in hierarchy.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsBeingDestroyed() const { return destroyRequested_; }
    uint32_t Hooks() const { return hooks_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // The class name, or the registered type name when the type registry knows the class.
    virtual std::string TypeName() const;

    // Hooks. Public so that the world can see at compile time which ones a class overrides.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerContact(Collider& other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    template <class T> friend class LiveList;
    SceneObject* owner_ = nullptr;
    uint64_t creationOrder_ = 0;
    uint32_t hooks_ = 0;
    // Its place in the list of live components of its kind that a system keeps, if any.
    uint32_t liveSlot_ = UINT32_MAX;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroyRequested_ = false;
    bool deleted_ = false;
};

// Which hooks T overrides, decided from the member pointer types: when T does not declare a
// hook, &T::Hook names Component's own.
template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnStart), void (Component::*)()>) m |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerContact), void (Component::*)(Collider&)>)
        m |= kHookTriggerContact;
    return m;
}

} // namespace hs
