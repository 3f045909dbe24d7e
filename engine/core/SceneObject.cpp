/*
 * Ties a scene object to its transform, its components and the world that runs their hooks. Each
 * object caches whether it is active in the hierarchy, and a change of its own flag or its parent
 * recomputes that for the subtree. Activation updates the flags before the hooks run; deactivation
 * runs the hooks first, while the subtree still counts as active.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace hs {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    // The transform bypasses Attach, so the world gets no ComponentAttached call for it, and it is
    // marked as created here.
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->created_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children are freed by the world; only the links go here.
    transform_->DetachFromParent();
    // Children can outlive this object, so their parent pointers must not keep pointing at its
    // transform.
    for (Transform* c : transform_->children_) c->parent_ = nullptr;
}

Component& SceneObject::Attach(std::unique_ptr<Component> c, uint32_t hooks) {
    Component& ref = *c;
    ref.owner_ = this;
    ref.hooks_ = hooks;
    components_.push_back(std::move(c));
    if (hooks & kHookTriggerContact) contactListeners_.push_back(&ref);
    world_->ComponentAttached(ref);
    return ref;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    Transform* p = transform_->Parent();
    bool parentActive = p ? p->Owner().activeInHierarchy_ : true;
    // During construction or once destruction is requested, only the flags change and no hooks run
    // here.
    if (world_->IsConstructing() || destroyRequested_) {
        RecomputeActive(parentActive);
        return;
    }
    bool nowActive = active && parentActive;
    // Under an inactive parent the own flag is stored, but the effective state stays false and
    // nothing runs.
    if (wasActive == nowActive) return;
    if (nowActive) {
        RecomputeActive(parentActive);
        world_->RunActivation(*this);
    } else {
        world_->RunDeactivation(*this);
        RecomputeActive(parentActive);
    }
}

void SceneObject::RecomputeActive(bool parentActive) {
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (Transform* c : transform_->Children()) c->Owner().RecomputeActive(activeInHierarchy_);
}

// Moving an active object under an inactive parent deactivates its subtree, although its own flag
// stays true.
void SceneObject::HierarchyChanged() {
    world_->ObjectReparented(*this);
    Transform* p = transform_->Parent();
    bool parentActive = p ? p->Owner().activeInHierarchy_ : true;
    bool was = activeInHierarchy_;
    bool now = activeSelf_ && parentActive;
    if (was == now || world_->IsConstructing()) {
        RecomputeActive(parentActive);
        return;
    }
    if (now) {
        RecomputeActive(parentActive);
        world_->RunActivation(*this);
    } else {
        world_->RunDeactivation(*this);
        RecomputeActive(parentActive);
    }
}

// The flag is kept on the root alone, so an object moved to another tree follows that tree's
// setting.
void SceneObject::KeepAcrossLoads() { transform_->Root()->Owner().keepAcrossLoads_ = true; }

bool SceneObject::IsKeptAcrossLoads() const {
    const Transform* t = transform_;
    while (t->Parent()) t = t->Parent();
    return t->Owner().keepAcrossLoads_;
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const Transform* t = transform_->Parent(); t; t = t->Parent()) p = t->Owner().name_ + "/" + p;
    return p;
}

} // namespace hs
