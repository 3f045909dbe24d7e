#pragma once
// A small level built in code for the gameplay actors' tests: the level controller with a
// hide-phase UI root, its two effects and three caught places, plus helpers to add more.
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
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
