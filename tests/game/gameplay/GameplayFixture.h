#pragma once
// A small level built in code for the gameplay actors' tests: the level controller with a
// hide-phase UI root, its two effects and three caught places, plus helpers to add more.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleEmitter.h"
#include "game/core/EventCenter.h"
#include "game/core/GameManager.h"
#include "support/TestWorld.h"

namespace hs::test {

// An emitter that plays one burst and is done a moment later, so each Play shows as a new run.
inline ParticleEmitter& OneShotEmitter(SceneObject& o) {
    auto& e = o.AddComponent<ParticleEmitter>();
    e.playOnAwake = false;
    e.looping = false;
    e.duration = 0.1f;
    e.emissionRate = 0;
    e.startLifetime = 0.05f;
    e.bursts = {{0, 4}};
    return e;
}

// What scene data sees of a registered type: its field names in registration order, its
// callable methods, and the fields' values on a new instance (as one JSON object, keyed by
// name); empty and null when the type is not registered.
struct Registered {
    std::vector<std::string> fields;
    std::vector<std::string> methods;
    Json defaults;
};
inline Registered RegisteredType(const std::string& typeName) {
    Registered r;
    const TypeInfo* t = TypeRegistry::Instance().Find(typeName);
    if (!t) return r;
    for (const FieldInfo& f : t->OwnFields()) r.fields.push_back(f.name);
    for (const MethodInfo& m : t->OwnMethods()) r.methods.push_back(m.name);
    r.defaults = t->Defaults();
    return r;
}

// What scene data can set on a type, pinned: its own fields in declaration order, their
// defaults (a JSON object with its keys sorted) and its callable methods.
struct RegistrationCase {
    const char* type;
    std::vector<std::string> fields;
    const char* defaults;
    std::vector<std::string> methods = {};
};
inline void ExpectRegistrations(const std::vector<RegistrationCase>& cases) {
    for (const RegistrationCase& c : cases) {
        SCOPED_TRACE(c.type);
        Registered r = RegisteredType(c.type);
        EXPECT_EQ(r.fields, c.fields);
        EXPECT_EQ(r.defaults.dump(), c.defaults);
        EXPECT_EQ(r.methods, c.methods);
    }
}

// A character's animator contract: bool parameters "IsRun" and "IsWalk"; Idle, "Running" (entered
// through a 0.2 s transition), "Walking" and the one-shot "Catched".
inline std::shared_ptr<const AnimatorController> CharacterController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"IsRun", false}, {"IsWalk", false}};
    AnimatorLayer l;
    l.name = "Base";
    l.defaultState = "Idle";
    l.states = {{"Idle", "Idle", 1, true}, {"Running", "Running", 0.6f, true}, {"Walking", "Walking", 1, true},
                {"Catched", "Catched", 1, false}};
    AnimatorTransition run{"Idle", false, "Running", {{"IsRun", true}}, 0.2f};
    AnimatorTransition walk{"Idle", false, "Walking", {{"IsWalk", true}, {"IsRun", false}}, 0.2f};
    AnimatorTransition stop{"Running", false, "Idle", {{"IsRun", false}}, 0.1f};
    AnimatorTransition stopWalk{"Walking", false, "Idle", {{"IsWalk", false}}, 0.1f};
    l.transitions = {run, walk, stop, stopWalk};
    c->layers = {l};
    return c;
}

// A trigger box named `name`, tagged `tag`.
inline BoxCollider& TriggerBox(TestWorld& w, const std::string& name, const std::string& tag, Vec3 at, Vec3 size = Vec3::One()) {
    SceneObject& o = w.Create(name);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    auto& b = o.AddComponent<BoxCollider>();
    b.isTrigger = true;
    b.size = size;
    return b;
}

// Records every event of the bus as text ("ShowTransform(1)", "PlayerFind(Spot)") while it
// lives; it listens after the listeners registered before it.
class EventLog {
public:
    EventLog() { Each(true); }
    ~EventLog() { Each(false); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<std::string> lines;
    void Clear() { lines.clear(); }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }

private:
    template <EventDefine E> void Plain() { lines.emplace_back(EventDefineName(E)); }
    template <EventDefine E> void WithInt(int v) { lines.push_back(std::string(EventDefineName(E)) + "(" + std::to_string(v) + ")"); }
    void Find(Transform* t) { lines.push_back("PlayerFind(" + (t ? t->Owner().Name() : std::string("null")) + ")"); }

    template <EventDefine E> void Toggle0(bool add) {
        auto cb = CallBack<>::Connect<&EventLog::Plain<E>>(this);
        add ? EventCenter::AddListener(E, cb) : EventCenter::RemoveListener(E, cb);
    }
    template <EventDefine E> void Toggle1(bool add) {
        auto cb = CallBack<int>::Connect<&EventLog::WithInt<E>>(this);
        add ? EventCenter::AddListener(E, cb) : EventCenter::RemoveListener(E, cb);
    }
    void Each(bool add) {
        Toggle1<EventDefine::ShowMask>(add);
        Toggle1<EventDefine::ShowTransform>(add);
        Toggle0<EventDefine::ChaseStart>(add);
        Toggle0<EventDefine::EnemyLeave>(add);
        Toggle0<EventDefine::EnemyRunToNextPoint>(add);
        Toggle0<EventDefine::WrongHide>(add);
        Toggle0<EventDefine::NotHide>(add);
        auto find = CallBack<Transform*>::Connect<&EventLog::Find>(this);
        add ? EventCenter::AddListener(EventDefine::PlayerFind, find) : EventCenter::RemoveListener(EventDefine::PlayerFind, find);
        Toggle0<EventDefine::PlayerCatched>(add);
        Toggle0<EventDefine::Escape>(add);
        Toggle0<EventDefine::Back>(add);
    }
};

struct GameplayFixture {
    TestWorld w;
    GameManager* gm = nullptr;
    SceneObject* gameUI = nullptr;

    GameplayFixture() {
        World::Construction pass(w.world());
        SceneObject& root = w.Create("GameManager");
        gameUI = &w.Create("GameUI");
        gm = &root.AddComponent<GameManager>();
        gm->gameUI = gameUI;
        gm->correctShifter = {2, 1, 3};
        gm->hideEffect = &OneShotEmitter(w.Create("HideEffect"));
        gm->showEffect = &OneShotEmitter(w.Create("ShowEffect"));
        for (int i = 0; i < 3; ++i) {
            SceneObject& p = w.Create("Caught" + std::to_string(i + 1));
            p.GetTransform().SetPosition(Vec3{10.0f * (i + 1), 0, 5});
            gm->hidePositons.emplace_back(&p.GetTransform());
        }
        for (SceneObject* r : w->Roots()) pass.AddRoot(*r);
    }
};

} // namespace hs::test
