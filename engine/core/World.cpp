/*
 * Runs the frame and carries components through their life: attached, created, enabled, started,
 * updated, disabled, destroyed. Step advances time and input, then runs start hooks, physics,
 * updates, the systems before the render stage, queued destruction, a pending scene load and the
 * render systems. Destruction has two halves: hooks run, handles are invalidated and list entries
 * are nulled in place, then CollectGarbage compacts the lists and frees the memory. The hook,
 * activation and construction depth counters decide whether requested work runs at once or waits
 * for the outermost caller to finish.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace hs {

// The counter is shared by every system type and every world in the process, so a world's slot
// table can hold null gaps for types it has not made.
int detail::NextSystemSlot() {
    static int next = 0;
    return next++;
}

// The seed is read from settings_, not from the parameter, which has been moved from by then. This
// relies on settings_ being declared before random_.
World::World(WorldSettings settings) : settings_(std::move(settings)), random_(settings_.seed) {
    // Room for the destruction a frame of play asks for, so that the first of it allocates nothing.
    constexpr size_t kQueued = 16;
    destroyObjects_.reserve(kQueued);
    destroyComponents_.reserve(kQueued);
    timedDestroys_.reserve(kQueued);
    // The spares need the same room as the queues because ProcessDestroyQueue swaps the two.
    spareObjectRefs_.reserve(kQueued);
    spareComponentRefs_.reserve(kQueued);
    spareSubtree_.reserve(kQueued);
    spareDoomed_.reserve(kQueued);
}

World::~World() {
    // Every destruction hook runs, so listeners registered with the world's services are
    // removed before the services go.
    tearingDown_ = true;
    // Passing false also takes the objects marked to survive scene loads. The systems must still
    // exist here, since destroying components and objects calls into each of them.
    DestroyAll(false);
    systems_.clear();
    systemBySlot_.clear();
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    objects_.push_back(std::move(o));
    if (parent) {
        ref.transform_->parent_ = parent;
        parent->children_.push_back(ref.transform_);
        // Under an inactive parent the new object starts inactive, so ComponentAttached holds back
        // OnCreate until ActivateTree reaches it.
        ref.activeInHierarchy_ = parent->Owner().activeInHierarchy_;
    }
    return ref;
}

// Objects marked for destruction are still listed until CollectGarbage removes them.
std::vector<SceneObject*> World::Roots() const {
    std::vector<SceneObject*> r;
    for (const auto& o : objects_)
        if (!o->GetTransform().Parent()) r.push_back(o.get());
    return r;
}

void World::AddSystem(int slot, std::unique_ptr<WorldSystem> s) {
    if (systemBySlot_.size() <= static_cast<size_t>(slot)) systemBySlot_.resize(static_cast<size_t>(slot) + 1, nullptr);
    systemBySlot_[static_cast<size_t>(slot)] = s.get();
    // upper_bound puts the system after those of an equal stage, so they keep their order of
    // creation. With stages 2, 4, 4, a new 4 goes to index 3 and a new 3 to index 1.
    auto pos = std::upper_bound(systems_.begin(), systems_.end(), s->Stage(),
                                [](FrameStage st, const auto& e) { return st < e->Stage(); });
    // Kept as an index because the insertion invalidates pos.
    size_t at = static_cast<size_t>(pos - systems_.begin());
    systems_.insert(pos, std::move(s));
    // A pass at index 2 whose list gains an entry at index 1 or 2 moves to 3, where its current
    // system now sits. An entry inserted at 3 leaves the cursor alone and is visited next.
    for (size_t* cursor : systemCursors_)
        if (*cursor >= at) ++*cursor;
}

// Passes can nest, so each registers its own index on a stack that AddSystem adjusts. The size is
// read again on every turn, which lets a system added behind the current one join the pass.
template <class F> void World::ForEachSystem(F&& f) {
    size_t i = 0;
    systemCursors_.push_back(&i);
    // Popping in a destructor keeps the stack right when f throws; otherwise it would hold a
    // pointer to a dead local.
    struct Pop {
        std::vector<size_t*>& cursors;
        ~Pop() { cursors.pop_back(); }
    } pop{systemCursors_};
    for (; i < systems_.size(); ++i) f(*systems_[i]);
}

void World::ReportHookError(Component& c, const char* hook, const char* what) {
    // Bounded: past the cap a flood of distinct failures is still logged, just not remembered.
    constexpr size_t kRemembered = 4096;
    // The creation number tells components apart, so two of them failing alike are both logged. A
    // key looks like "12/OnUpdate/bad index".
    std::string key = Log::Concat(c.creationOrder_, '/', hook, '/', what);
    if (reportedHookErrors_.count(key)) return;
    if (reportedHookErrors_.size() < kRemembered) reportedHookErrors_.insert(std::move(key));
    Log::Error("'", c.Owner().Path(), "' ", c.TypeName(), ".", hook, ": ", what);
}

// --- lifecycle -----------------------------------------------------------------------------

void World::ComponentAttached(Component& c) {
    // Numbers are handed out in order of attachment, and the two lists below are appended in that
    // same order, which is the order their hooks run in.
    c.creationOrder_ = nextCreationOrder_++;
    if (c.hooks_ & kHookUpdate) updateList_.push_back(&c);
    if (c.hooks_ & kHookPhysicsStep) physicsList_.push_back(&c);
    // The component is already in its lists but not live, so the passes skip it; ActivateTree
    // creates it later.
    if (constructionDepth_ > 0 || !c.owner_->activeInHierarchy_ || c.owner_->destroyRequested_) return;
    // Set before the hook runs, so an activation started from inside OnCreate does not call it
    // again, and one that throws is not retried.
    c.created_ = true;
    InvokeHook(c, "OnCreate", [&] { c.OnCreate(); });
    // Conditions are read again because OnCreate may have disabled or deleted the component or
    // hidden its object.
    if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.deleted_) MakeLive(c);
}

void World::MakeLive(Component& c) {
    c.live_ = true;
    // A component switched off and on before its first start is queued twice; RunStartPass skips
    // the second entry because started_ is set by then.
    if (!c.started_ && (c.hooks_ & kHookStart)) startQueue_.push_back(&c);
    // Updates and physics steps skip components that have not started, so one without a start hook
    // counts as started at once.
    if (!(c.hooks_ & kHookStart)) c.started_ = true;
    InvokeHook(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::MakeDead(Component& c) {
    // Cleared before the hook, so an OnDisable that disables the component again does not
    // re-enter.
    c.live_ = false;
    InvokeHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::RunCreation(SceneObject& root) { RunActivation(root); }

void World::RunActivation(SceneObject& o) {
    // Hooks may activate further objects. Only the outermost activation brings the depth back to 0
    // and runs the postponed calls.
    ++activationDepth_;
    ActivateTree(o);
    if (--activationDepth_ == 0) RunAfterActivation();
}

void World::RunAfterActivation() {
    // In order; a call may show more objects, whose own calls join the end of the list.
    while (!afterActivation_.empty()) {
        // Copied out before the erase, because the call may append to the list and move its
        // storage.
        AfterActivationCall call = afterActivation_.front();
        afterActivation_.erase(afterActivation_.begin());
        if (Component* c = call.component.Get(); c && !c->deleted_) InvokeHook(*c, "after activation", [&] { call.then(*c); });
    }
}

void World::AfterActivation(Component& c, void (*then)(Component&)) {
    if (activationDepth_ == 0) {
        then(c);
        return;
    }
    afterActivation_.push_back({Ref<Component>(&c), then});
}

void World::ActivateTree(SceneObject& o) {
    if (!o.activeInHierarchy_ || o.destroyRequested_) return;
    // The Ref goes empty once the object is destroyed, so each test of self after a hook stops the
    // walk before o is touched again.
    Ref<SceneObject> self(o);
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.deleted_) continue;
        // created_ stays set, so showing an object again runs OnEnable without a second OnCreate.
        if (!c.created_) {
            c.created_ = true;
            InvokeHook(c, "OnCreate", [&] { c.OnCreate(); });
            if (!self) return;
        }
        if (c.enabled_ && !c.live_ && !c.deleted_ && o.activeInHierarchy_) MakeLive(c);
        if (!self) return;
    }
    auto& children = o.transform_->children_;
    for (size_t i = 0; i < children.size(); ++i) {
        ActivateTree(children[i]->Owner());
        if (!self) return;
    }
}

void World::RunDeactivation(SceneObject& o) {
    // An inactive object has nothing live below it, so the walk stops here.
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.live_ && !c.deleted_) MakeDead(c);
    }
    ForEachSystem([&](WorldSystem& s) { s.ObjectDeactivated(o); });
    auto& children = o.transform_->children_;
    for (size_t i = 0; i < children.size(); ++i) RunDeactivation(children[i]->Owner());
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    // Recorded even when no hook may run yet; ActivateTree and ComponentAttached read it when the
    // component's turn comes.
    c.enabled_ = enabled;
    if (!c.created_ || c.deleted_ || constructionDepth_ > 0) return;
    if (enabled && !c.live_ && c.owner_->activeInHierarchy_) MakeLive(c);
    else if (!enabled && c.live_) MakeDead(c);
}

void World::ObjectReparented(SceneObject& o) {
    ForEachSystem([&](WorldSystem& s) { s.HierarchyChanged(o); });
}

World::Construction::Construction(World& world) : world_(world) { ++world_.constructionDepth_; }

World::Construction::~Construction() {
    if (!finished_) Finish();
}

void World::Construction::Finish() {
    if (finished_) return;
    finished_ = true;
    // Lowered before the roots are activated, because component creation and enabling are held
    // back while the depth is above 0.
    --world_.constructionDepth_;
    if (world_.constructionDepth_ > 0) return;
    // One activation for the whole pass: what runs after it sees every root made live.
    ++world_.activationDepth_;
    for (auto& r : roots_)
        if (r) world_.RunCreation(*r);
    if (--world_.activationDepth_ == 0) world_.RunAfterActivation();
    world_.SettleOutsideFrame();
}

// Hooks run by a build or load can only queue destruction. Outside a frame no end-of-frame pass
// follows, so the queue is emptied here.
void World::SettleOutsideFrame() {
    if (!MustDefer()) ProcessDestroyQueue();
}

// --- destruction ---------------------------------------------------------------------------

void World::Destroy(SceneObject& o) {
    if (o.destroyRequested_) return;
    if (!MustDefer()) {
        DestroyObjectNow(o);
        CollectGarbage();
        return;
    }
    // The object is not marked yet: it can still be found and its hooks go on until the queue is
    // processed. A second request queues it again, and its Ref is empty when that entry is
    // reached.
    destroyObjects_.emplace_back(o);
}

void World::Destroy(SceneObject& o, float delaySeconds) {
    // Written as a negation so that a NaN delay also takes this path.
    if (!(delaySeconds > 0)) {
        Destroy(o);
        return;
    }
    if (o.destroyRequested_) return;
    // The due moment is in scaled time: a delay of 1.5 asked for at 10 is due at 11.5, and a time
    // scale of 0 holds it off.
    timedDestroys_.push_back({Ref<SceneObject>(o), time_.time + delaySeconds});
}

void World::QueueDueTimedDestroys() {
    if (timedDestroys_.empty()) return;
    // Entries whose object is already gone are dropped, and due ones join the queue that Step
    // processes right after.
    std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
        if (!t.object) return true;
        if (t.due > time_.time) return false;
        destroyObjects_.push_back(t.object);
        return true;
    });
}

void World::Destroy(Component& c) {
    if (c.destroyRequested_ || dynamic_cast<Transform*>(&c)) return;
    if (!MustDefer()) {
        DestroyImmediate(c);
        return;
    }
    // Marked at once, unlike a queued object, so repeated requests are ignored.
    c.destroyRequested_ = true;
    destroyComponents_.emplace_back(c);
}

void World::DestroyImmediate(Component& c) {
    if (c.deleted_ || dynamic_cast<Transform*>(&c)) return;
    DestroyComponentNow(c);
    // The hooks have already run, even inside a frame; only the freeing waits.
    if (!MustDefer()) CollectGarbage();
}

void World::DestroyComponentNow(Component& c) {
    if (c.deleted_) return;
    c.destroyRequested_ = true;
    if (c.live_) MakeDead(c);
    // OnDestroy is paired with OnCreate: a component that was never created gets neither.
    if (c.created_) InvokeHook(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.deleted_ = true;
    ForEachSystem([&](WorldSystem& s) { s.ComponentDestroyed(c); });
    c.InvalidateHandle();
    // Entries are nulled, not erased, so loops walking these lists by index do not skip a
    // neighbour.
    auto drop = [&](std::vector<Component*>& v) { std::replace(v.begin(), v.end(), &c, static_cast<Component*>(nullptr)); };
    drop(startQueue_);
    drop(updateList_);
    drop(physicsList_);
    garbage_ = true;
}

void World::CollectSubtree(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
    out.emplace_back(o);
    for (Transform* ch : o.transform_->children_) CollectSubtree(ch->Owner(), out);
}

void World::DestroyObjectNow(SceneObject& o) {
    if (o.destroyRequested_) return;
    // Disable hooks over the whole subtree first, then destruction hooks: by the time a
    // destruction hook runs nothing of the subtree is live any more.
    std::vector<Ref<SceneObject>> refs = std::move(spareSubtree_);
    refs.clear();
    CollectSubtree(o, refs);
    // The whole subtree is marked before the first hook, so a hook that destroys or activates part
    // of it finds the request refused.
    for (auto& r : refs) r->destroyRequested_ = true;
    for (auto& r : refs) {
        if (!r) continue;
        for (size_t i = 0; i < r->components_.size(); ++i) {
            Component& c = *r->components_[i];
            if (c.live_ && !c.deleted_) MakeDead(c);
        }
        r->activeInHierarchy_ = false;
        ForEachSystem([&](WorldSystem& s) { s.ObjectDeactivated(*r); });
    }
    for (auto& r : refs) {
        if (!r) continue;
        for (size_t i = 0; i < r->components_.size(); ++i) {
            Component& c = *r->components_[i];
            // The transform stays, since CollectGarbage needs it to detach the object from its
            // parent.
            if (!c.deleted_ && dynamic_cast<Transform*>(&c) == nullptr) DestroyComponentNow(c);
        }
        r->InvalidateHandle();
    }
    refs.clear();
    spareSubtree_ = std::move(refs);
    garbage_ = true;
}

void World::ProcessDestroyQueue() {
    // Destruction hooks may ask for more destruction; it is done in the same pass.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The queues trade places with the spare buffers: what hooks queue now goes to buffers
        // that already have room.
        std::vector<Ref<SceneObject>> objs = std::move(spareObjectRefs_);
        objs.clear();
        objs.swap(destroyObjects_);
        std::vector<Ref<Component>> comps = std::move(spareComponentRefs_);
        comps.clear();
        comps.swap(destroyComponents_);
        // Components go first; objects destroyed after them skip those already deleted.
        for (auto& r : comps)
            if (r) DestroyComponentNow(*r);
        for (auto& r : objs)
            if (r) DestroyObjectNow(*r);
        objs.clear();
        comps.clear();
        spareObjectRefs_ = std::move(objs);
        spareComponentRefs_ = std::move(comps);
    }
    CollectGarbage();
}

void World::CollectGarbage() {
    if (!garbage_) return;
    garbage_ = false;
    auto dead = [](Component* c) { return c == nullptr; };
    std::erase_if(startQueue_, dead);
    std::erase_if(updateList_, dead);
    std::erase_if(physicsList_, dead);
    for (auto& o : objects_) {
        if (o->destroyRequested_) continue;
        // Must come before the components are freed on the next line, because the test reads
        // deleted_ through the raw pointer.
        std::erase_if(o->contactListeners_, [](const Component* c) { return c->deleted_; });
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->deleted_; });
    }
    // Children are detached before their parents are freed, so no freed transform is reached.
    std::vector<std::unique_ptr<SceneObject>> doomed = std::move(spareDoomed_);
    doomed.clear();
    // Survivors close up in order: with 1 and 3 of five objects doomed, 2 moves to 1, 4 moves to
    // 2, and kept ends at 3.
    size_t kept = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i]->destroyRequested_) doomed.push_back(std::move(objects_[i]));
        else if (kept++ != i) objects_[kept - 1] = std::move(objects_[i]);
    }
    objects_.resize(kept);
    for (auto& o : doomed) o->transform_->DetachFromParent();
    for (auto& o : doomed) o->transform_->children_.clear();
    doomed.clear();
    spareDoomed_ = std::move(doomed);
}

void World::DestroyAll(bool keepKept) {
    // Held as Refs because the hooks of one root may destroy another.
    std::vector<Ref<SceneObject>> roots;
    for (SceneObject* r : Roots())
        if (!keepKept || !r->keepAcrossLoads_) roots.emplace_back(*r);
    for (auto& r : roots)
        if (r) DestroyObjectNow(*r);
    CollectGarbage();
}

// --- scenes --------------------------------------------------------------------------------

void World::LoadScene(const std::string& name) {
    if (!inFrame_) {
        LoadSceneNow(name);
        return;
    }
    // A later request in the same frame replaces an earlier one.
    pendingScene_ = name;
}

bool World::LoadSceneNow(const std::string& name) { return DoLoadScene(name); }

bool World::DoLoadScene(const std::string& name) {
    if (!sceneSource_) {
        Log::Error("scene '", name, "' not loaded: no scene source");
        return false;
    }
    // Prepared before anything is destroyed, so a failed load leaves the current scene whole.
    auto bp = sceneSource_->Prepare(name);
    if (!bp) {
        Log::Error("scene '", name, "' not loaded; the current scene stays");
        return false;
    }
    DestroyAll(true);
    activeScene_ = name;
    ++sceneLoads_;
    sceneSource_->Build(*this, *bp);
    SettleOutsideFrame();
    return true;
}

// --- the frame -----------------------------------------------------------------------------

void World::Step(float dt) {
    inFrame_ = true;
    // The tap comes first, so a dt it supplies is checked and clamped like any other.
    if (tap_) dt = tap_->BeforeFrame(*this, dt);
    if (!(dt >= 0)) dt = 0;  // also catches NaN
    float clamped = std::min(dt, Time::kMaxDelta);
    time_.unscaledDeltaTime = clamped;
    // Scaled after clamping: 0.02 at a time scale of 0.5 gives 0.01.
    time_.deltaTime = clamped * time_.timeScale;
    time_.unscaledTime += clamped;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    input_.BeginFrame();
    if (tap_) tap_->FrameBegun(*this);

    Probed(FramePass::StartHooks, nullptr, [&] { RunStartPass(); });
    RunPhysics();
    Probed(FramePass::UpdateHooks, nullptr, [&] { RunUpdate(); });
    RunSystems(false);
    Probed(FramePass::Destruction, nullptr, [&] {
        QueueDueTimedDestroys();
        ProcessDestroyQueue();
    });
    if (!pendingScene_.empty()) {
        Probed(FramePass::SceneLoad, nullptr, [&] {
            // Taken and cleared before loading, so a load requested by the new scene's hooks is
            // kept for the next frame.
            std::string name = std::move(pendingScene_);
            pendingScene_.clear();
            DoLoadScene(name);
            ProcessDestroyQueue();
        });
    }
    RunSystems(true);
    inFrame_ = false;
}

void World::RunStartPass() {
    // The size is read on each turn, so components made live by an OnStart are started in the same
    // pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c || c->started_ || !c->live_) continue;
        c->started_ = true;
        InvokeHook(*c, "OnStart", [&] { c->OnStart(); });
    }
    // Components switched off before starting stay queued, as started_ is still false.
    std::erase_if(startQueue_, [](Component* c) { return !c || c->started_; });
}

void World::RunPhysics() {
    // Unused time carries over: with a fixed step of 0.02, a delta of 0.05 runs two steps and
    // leaves 0.01. The epsilon keeps rounding from postponing a step that is just due.
    time_.physicsAccumulator += time_.deltaTime;
    int steps = 0;
    const float eps = 1e-6f;
    while (time_.physicsAccumulator + eps >= time_.fixedDeltaTime && steps < Time::kMaxPhysicsSteps) {
        time_.inPhysicsStep = true;
        Probed(FramePass::PhysicsHooks, nullptr, [&] {
            // The count is taken once, so components added by a hook wait for the next step.
            size_t n = physicsList_.size();
            for (size_t i = 0; i < n; ++i) {
                Component* c = physicsList_[i];
                if (c && c->live_ && c->started_) InvokeHook(*c, "OnPhysicsStep", [&] { c->OnPhysicsStep(); });
            }
        });
        ForEachSystem([&](WorldSystem& s) {
            Probed(FramePass::PhysicsSystem, &s, [&] { s.PhysicsStep(time_.fixedDeltaTime); });
        });
        time_.inPhysicsStep = false;
        time_.physicsAccumulator -= time_.fixedDeltaTime;
        ++steps;
    }
    // Past the step limit the simulation falls behind rather than spiralling.
    if (time_.physicsAccumulator > time_.fixedDeltaTime) time_.physicsAccumulator = std::fmod(time_.physicsAccumulator, time_.fixedDeltaTime);
    // The epsilon can let a step run slightly early, leaving a tiny negative remainder.
    if (time_.physicsAccumulator < 0) time_.physicsAccumulator = 0;
}

void World::RunUpdate() {
    // Components attached during the pass get their first update in the next frame.
    size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c && c->live_ && c->started_) InvokeHook(*c, "OnUpdate", [&] { c->OnUpdate(); });
    }
}

void World::RunSystems(bool render) {
    ForEachSystem([&](WorldSystem& s) {
        if ((s.Stage() >= FrameStage::Render) != render) return;
        // Caught per system, so the systems after it still run.
        try {
            Probed(FramePass::System, &s, [&] { s.FrameUpdate(time_); });
        } catch (const std::exception& e) {
            Log::Error("system ", DemangledTypeName(typeid(s)), ": ", e.what());
        }
    });
}

// --- finding -------------------------------------------------------------------------------

SceneObject* World::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    // "Level/Stage1/Card2" splits into the root name "Level" and "Stage1/Card2", which is searched
    // below it. If that fails, the next root of the same name is tried.
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->destroyRequested_ || o->GetTransform().Parent() || o->Name() != head) continue;
        if (slash == std::string::npos) return o.get();
        if (Transform* t = o->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
    }
    return nullptr;
}

// Inactive objects count here, unlike in FindWithTag; the earliest created match wins.
SceneObject* World::FindByName(const std::string& name) const {
    for (const auto& o : objects_)
        if (!o->destroyRequested_ && o->Name() == name) return o.get();
    return nullptr;
}

SceneObject* World::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (!o->destroyRequested_ && o->ActiveInHierarchy() && o->Tag() == tag) return o.get();
    return nullptr;
}

} // namespace hs
