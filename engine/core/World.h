#pragma once
// Owns every scene object and runs the frame:
//   begin (time, input edges) → pending before-first-frame hooks → physics steps (each: every
//   physics-step hook, then the physics systems: simulation and trigger contacts) → every-frame
//   hooks in creation order → systems by stage (sequences, tweens, animators, navigation,
//   sound, camera brain) → deferred destruction → a pending scene load → render systems.
// A hook that throws is logged as one line naming the scene object, the component and the
// hook; the frame goes on with the next hook. The same failure of the same hook again (every
// frame, say) is not logged again.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/WorldSettings.h"
#include "engine/core/WorldSystem.h"

namespace hs {

// A scene read and checked, ready to be built; made by a SceneSource.
class SceneBlueprint {
public:
    virtual ~SceneBlueprint() = default;
};

// Where scenes come from (the data layer's loader). Prepare checks everything and logs each
// problem; it returns null for a scene that cannot be loaded, and then nothing changes.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual std::shared_ptr<const SceneBlueprint> Prepare(const std::string& name) = 0;
    virtual void Build(World& world, const SceneBlueprint& blueprint) = 0;
};

// Sees every frame from the outside: recording and replaying input. BeforeFrame may replace
// the frame's dt and queue input; FrameBegun sees the input the frame applied.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    virtual float BeforeFrame(World& world, float dt) { return dt; }
    virtual void FrameBegun(World& world) {}
};

// Sees where a frame's time goes, from the outside (a profiler, a benchmark): the world names
// each pass of the frame as it enters and leaves it, and the system a system pass runs. The
// engine reads no clock; the probe does.
enum class FramePass { StartHooks, PhysicsHooks, PhysicsSystem, UpdateHooks, System, Destruction, SceneLoad };
class FrameProbe {
public:
    virtual ~FrameProbe() = default;
    virtual void Enter(FramePass pass, const WorldSystem* system) = 0;
    virtual void Leave(FramePass pass, const WorldSystem* system) = 0;
};

namespace detail {
int NextSystemSlot();
// A small number per system type, handed out on first use, so that finding a system is an
// index into a table rather than a hash of its type's name.
template <class T> int SystemSlot() {
    static const int slot = NextSystemSlot();
    return slot;
}
} // namespace detail

class World {
public:
    // The settings are copied and kept unchanged for the world's life.
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Creates an object under `parent` (a root when null). Its components' hooks run as they
    // are added, unless a construction pass is open.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the current frame (at once when no frame is running).
    void Destroy(SceneObject& object);
    // After `delaySeconds` of scaled time, at the end of that frame, whether or not the object
    // is active meanwhile; a delay of 0 or less is the plain deferred destruction.
    void Destroy(SceneObject& object, float delaySeconds);
    void Destroy(Component& component);
    // Runs the component's disable and destruction hooks now and takes it off its object.
    void DestroyImmediate(Component& component);

    // What the world was made with: its services read their folders, language and outputs here.
    const WorldSettings& Settings() const { return settings_; }
    // The generator the world's game draws from, seeded with the settings' seed.
    Random& GetRandom() { return random_; }

    // One frame of `dt` seconds of real time.
    void Step(float dt);
    bool InFrame() const { return inFrame_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Input& GetInput() { return input_; }
    void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
    // Not owned; null removes it.
    void SetFrameTap(FrameTap* tap) { tap_ = tap; }
    void SetFrameProbe(FrameProbe* probe) { probe_ = probe; }

    // Scenes.
    void SetSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
    SceneSource* GetSceneSource() const { return sceneSource_.get(); }
    // Replaces the current scene at the end of the frame (at once outside a frame).
    void LoadScene(const std::string& name);
    // Loads at once; false (and the current scene kept) when the scene cannot be loaded.
    bool LoadSceneNow(const std::string& name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    bool HasPendingSceneLoad() const { return !pendingScene_.empty(); }
    uint64_t SceneLoadCount() const { return sceneLoads_; }

    // Building many objects before any of their hooks runs (scene loads, templates): while a
    // pass is open no hook runs; closing it runs the creation hooks of the roots added to it,
    // in order, depth first.
    class Construction {
    public:
        explicit Construction(World& world);
        ~Construction();
        Construction(const Construction&) = delete;
        Construction& operator=(const Construction&) = delete;
        void AddRoot(SceneObject& root) { roots_.emplace_back(&root); }
        void Finish();

    private:
        World& world_;
        std::vector<Ref<SceneObject>> roots_;
        bool finished_ = false;
    };
    bool IsConstructing() const { return constructionDepth_ > 0; }
    // The world is being destroyed: destruction hooks run, but no service may be made anew.
    bool IsTearingDown() const { return tearingDown_; }
    // A problem the world cannot play on with (a service whose resource was refused): whoever
    // runs the world ends the run after the frame, saying this line. The first one is kept.
    void ReportFatalProblem(std::string line) {
        if (fatalProblem_.empty()) fatalProblem_ = std::move(line);
    }
    const std::string& FatalProblem() const { return fatalProblem_; }

    // Finding. Paths are names from a root: "Level/Stage1/Card2".
    SceneObject* Find(const std::string& path) const;
    SceneObject* FindByName(const std::string& name) const;
    SceneObject* FindWithTag(const std::string& tag) const;
    template <class T> T* FindComponent(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (!o->destroyRequested_ && (includeInactive || o->ActiveInHierarchy()))
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> r;
        ForEachComponent<T>([&](T* c) { r.push_back(c); }, includeInactive);
        return r;
    }
    // The same components visited in place, for per-frame paths: no vector is made. f must not
    // add or remove scene objects.
    template <class T, class F> void ForEachComponent(F&& f, bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (!o->destroyRequested_ && (includeInactive || o->ActiveInHierarchy())) o->template ForEachComponent<T>(f);
    }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    std::vector<SceneObject*> Roots() const;

    // Systems, created on first use. T is constructible from World&.
    template <class T> T& System() {
        if (T* found = FindSystem<T>()) return *found;
        auto s = std::make_unique<T>(*this);
        T& r = *s;
        AddSystem(detail::SystemSlot<T>(), std::move(s));
        return r;
    }
    template <class T> T* FindSystem() const {
        size_t slot = static_cast<size_t>(detail::SystemSlot<T>());
        return slot < systemBySlot_.size() ? static_cast<T*>(systemBySlot_[slot]) : nullptr;
    }

    // Calls f, turning an exception into one log line naming object, component and hook.
    template <class F> void InvokeHook(Component& c, const char* hook, F&& f) {
        ++hookDepth_;
        try {
            f();
        } catch (const std::exception& e) {
            ReportHookError(c, hook, e.what());
        } catch (...) {
            ReportHookError(c, hook, "unknown error");
        }
        --hookDepth_;
    }
    // Inside a frame or a hook destruction waits for a safe point.
    bool MustDefer() const { return inFrame_ || hookDepth_ > 0; }
    // Calls `then(c)` once the activation now running (an object shown, a scene or template
    // built) has run the creation and enable hooks of everything it brings to life, so that a
    // component can reach siblings and children made live by the same activation; at once when
    // no activation runs. Skipped when `c` is gone by then.
    void AfterActivation(Component& c, void (*then)(Component&));

    // Internal to SceneObject and Component.
    void ComponentAttached(Component& c);
    void RunCreation(SceneObject& root);
    void RunActivation(SceneObject& root);
    void RunDeactivation(SceneObject& root);
    void SetComponentEnabled(Component& c, bool enabled);
    void ObjectReparented(SceneObject& o);

private:
    void AddSystem(int slot, std::unique_ptr<WorldSystem> s);
    void ActivateTree(SceneObject& o);
    void RunAfterActivation();
    // Runs f between the probe's Enter and Leave when there is a probe.
    template <class F> void Probed(FramePass pass, const WorldSystem* system, F&& f) {
        if (!probe_) return f();
        probe_->Enter(pass, system);
        f();
        probe_->Leave(pass, system);
    }
    // Calls f on every system in stage order. A system may be created while the pass runs (a
    // trigger contact inside a physics step starting the first sequence, say): it is inserted
    // in stage order, so the pass's place is moved with it and no system is visited twice.
    template <class F> void ForEachSystem(F&& f);
    void ReportHookError(Component& c, const char* hook, const char* what);
    void RunStartPass();
    void RunPhysics();
    void RunUpdate();
    void RunSystems(bool render);
    void ProcessDestroyQueue();
    void QueueDueTimedDestroys();
    void SettleOutsideFrame();
    void DestroyObjectNow(SceneObject& o);
    static void CollectSubtree(SceneObject& o, std::vector<Ref<SceneObject>>& out);
    void DestroyComponentNow(Component& c);
    void CollectGarbage();
    bool DoLoadScene(const std::string& name);
    void DestroyAll(bool keepKept);
    void MakeLive(Component& c);
    void MakeDead(Component& c);

    WorldSettings settings_;
    Random random_;
    Time time_;
    Input input_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> startQueue_, updateList_, physicsList_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    struct TimedDestroy {
        Ref<SceneObject> object;
        double due;  // scaled time
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Ref<Component>> destroyComponents_;
    // Buffers destruction works in, kept between frames so that destroying in play allocates
    // nothing once they have grown; taken (left empty) while in use, so a nested use makes its own.
    std::vector<Ref<SceneObject>> spareObjectRefs_, spareSubtree_;
    std::vector<Ref<Component>> spareComponentRefs_;
    std::vector<std::unique_ptr<SceneObject>> spareDoomed_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;  // ordered by stage
    std::vector<size_t*> systemCursors_;                  // places of the passes over systems_ under way
    std::vector<WorldSystem*> systemBySlot_;             // by detail::SystemSlot<T>()
    std::unique_ptr<SceneSource> sceneSource_;
    std::unordered_set<std::string> reportedHookErrors_;
    FrameTap* tap_ = nullptr;
    FrameProbe* probe_ = nullptr;
    std::string activeScene_;
    std::string pendingScene_;
    uint64_t nextCreationOrder_ = 1;
    uint64_t sceneLoads_ = 0;
    int constructionDepth_ = 0;
    int hookDepth_ = 0;
    int activationDepth_ = 0;
    struct AfterActivationCall {
        Ref<Component> component;
        void (*then)(Component&);
    };
    std::vector<AfterActivationCall> afterActivation_;
    bool inFrame_ = false;
    bool garbage_ = false;
    bool tearingDown_ = false;
    std::string fatalProblem_;
};

} // namespace hs
