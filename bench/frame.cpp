// Plays whole levels with the bot and prints, side by side from one run: CPU per frame (the
// thread's own clock, beside wall time) and per pass of the frame (physics, navigation, UI,
// sound, hooks, tweens, render), heap allocations per frame by phase of play, draw calls, start
// to first frame, the engine's physics against a raw Bullet world holding the same bodies and
// triggers, and its navigation against raw Detour steering the same agents.
//
//   bench_frame [--levels Level1,Props10,...] [--runs N] [--render]
//
// Levels are the shipped one and the larger copies tools/bench-levels generates into the
// build tree. Each level is played --runs times (5 by default), the timed play and the probed
// play interleaved; figures are the median and the minimum of the runs.
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <DetourCrowd.h>
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Bot.h"
#include "app/PlayPhase.h"
#include "app/HeadlessRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/services/Analytics.h"

namespace {
std::atomic<long> g_allocations{0};
// Set by HS_BENCH_TRACE_FRAME=N: every allocation of frame N of the first play prints where it
// came from, to find what allocates.
bool g_trace = false;
bool g_traceAll = false;
bool g_renderWanted = false;  // --render: the play to trace is one that renders
// The bot's choice per stage, the last repeating (--plan, letters R, W, N).
std::vector<hs::app::BotChoice> g_plan = {hs::app::BotChoice::Right, hs::app::BotChoice::Right, hs::app::BotChoice::Wrong};
}

// Out of line, so that the compiler never sees free() meet a pointer from operator new.
[[gnu::noinline]] void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) {
        g_trace = false;
        void* frames[24];
        int depth = backtrace(frames, 24);
        std::fprintf(stderr, "-- allocation of %zu bytes\n", n);
        backtrace_symbols_fd(frames, depth, 2);
        g_trace = true;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void* operator new(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// Bullet's and Detour's own allocations are counted apart: what the libraries do inside
// (Bullet's broadphase tree keeps one spare node, so a box entering its tree may take a new
// one) is shown beside the engine's count, not in it.
std::atomic<long> g_libraryAllocations{0};
static void* CountedBulletAlloc(size_t n) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) {
        void* frames[24];
        int depth = backtrace(frames, 24);
        std::fprintf(stderr, "-- library allocation of %zu bytes\n", n);
        backtrace_symbols_fd(frames, depth, 2);
    }
    return std::malloc(n);
}
static void CountedBulletFree(void* p) { std::free(p); }
static void* CountedDetourAlloc(size_t n, dtAllocHint) {
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}

namespace {

using namespace hs;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr long kMaxFrames = 60L * 120;
constexpr long kFramesAfterOutcome = 90;
// Frames after the load and after every change of phase that may still warm caches (the
// first sequence of a kind, the first tween of a phase); the rest are the steady ones.
constexpr long kSettleFrames = 30;

double NowNs() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
// The CPU time this thread has used: unlike the wall clock it does not count the time the
// thread waited while other processes ran, or while the GL driver's own threads worked.
double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

volatile double g_keptWallInterval = 0;

// What a frame's CPU interval holds besides the frame: the thread clock's own reads (a system
// call, not a cheap one in a virtual machine) and the wall clock's two between them. The least
// of many empty intervals, subtracted from every measured one.
double CpuIntervalOverheadNs() {
    static const double overhead = [] {
        double least = 1e9;
        for (int i = 0; i < 2000; ++i) {
            double c0 = ThreadCpuNs();
            double s0 = NowNs();
            double s1 = NowNs();
            double c1 = ThreadCpuNs();
            g_keptWallInterval = s1 - s0;  // the wall reads stay in, as in a frame's interval
            least = std::min(least, c1 - c0);
        }
        return least;
    }();
    return overhead;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

using Phase = app::PlayPhase;
const char* PhaseName(Phase p) { return app::PlayPhaseName(p); }
Phase PhaseOf(World& world) { return app::PlayPhaseOf(world); }

// --- the raw Bullet mirror --------------------------------------------------------------------

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The world's colliders and bodies as a program using Bullet alone would hold them: one
// dynamics world, rigid bodies with their shapes, static volumes, and a ghost object per
// trigger whose pair cache says what it overlaps. Poses of what the game moved are copied in
// before each step (that copy is timed: a raw program has to move its objects too).
class RawPhysics {
public:
    explicit RawPhysics(World& world) {
        dynamics_.setGravity(btVector3(0, -9.81f, 0));
        dynamics_.getPairCache()->setOverlapFilterCallback(&filter_);
        std::unordered_map<RigidBody*, Item*> bodies;
        for (const auto& o : world.Objects()) {
            if (!o->ActiveInHierarchy()) continue;
            for (Collider* c : o->GetComponents<Collider>()) {
                RigidBody* rb = c->isTrigger ? nullptr : c->AttachedRigidBody();
                if (rb) {
                    if (!c->IsActiveAndEnabled()) continue;
                    Item*& it = bodies[rb];
                    if (!it) {
                        items_.push_back(std::make_unique<Item>());
                        it = items_.back().get();
                        it->body = rb;
                        it->compound = std::make_unique<btCompoundShape>();
                    }
                    it->shapes.push_back(MakeShape(*c));
                    btTransform local = Pose(rb->GetTransform()).inverse() * VolumePose(*c);
                    it->compound->addChildShape(local, it->shapes.back().get());
                    continue;
                }
                items_.push_back(std::make_unique<Item>());
                Item& it = *items_.back();
                it.collider = c;
                it.shapes.push_back(MakeShape(*c));
                if (c->isTrigger) {
                    // Static against static never reaches the narrow phase in Bullet, so a
                    // trigger is a kinematic object without contact response.
                    it.object = std::make_unique<btCollisionObject>();
                    it.object->setCollisionShape(it.shapes.back().get());
                    it.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
                    it.object->setWorldTransform(VolumePose(*c));
                    ++triggers_;
                } else {
                    it.object = std::make_unique<btCollisionObject>();
                    it.object->setCollisionShape(it.shapes.back().get());
                    it.object->setWorldTransform(VolumePose(*c));
                }
                it.object->setUserPointer(&c->Owner());
                if (c->IsActiveAndEnabled()) Insert(it);
                it.last = VolumePose(*c);
                moving_.push_back(&it);
            }
        }
        for (auto& up : items_) {
            Item& it = *up;
            if (!it.body) continue;
            RigidBody& r = *it.body;
            float mass = r.isKinematic ? 0 : std::max(1e-4f, r.mass);
            btVector3 inertia(0, 0, 0);
            if (mass > 0) it.compound->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, it.compound.get(), inertia);
            info.m_startWorldTransform = Pose(r.GetTransform());
            auto rb = std::make_unique<btRigidBody>(info);
            if (r.isKinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->setActivationState(DISABLE_DEACTIVATION);
            }
            if (r.freezeRotation) rb->setAngularFactor(0);
            rb->setDamping(std::clamp(r.drag, 0.0f, 1.0f), std::clamp(r.angularDrag, 0.0f, 1.0f));
            dynamics_.addRigidBody(rb.get());
            it.inWorld = true;
            if (!r.useGravity) rb->setGravity(btVector3(0, 0, 0));
            it.rigid = rb.get();
            it.last = Pose(r.GetTransform());
            it.object = std::move(rb);
            moving_.push_back(&it);
        }
    }
    ~RawPhysics() {
        for (auto& it : items_)
            if (it->object && it->inWorld) dynamics_.removeCollisionObject(it->object.get());
    }

    size_t Triggers() const { return triggers_; }
    size_t Objects() const { return items_.size(); }
    size_t Touching() const { return touching_.size(); }

    // What the game changed since the last step, looked at just before the engine's step and
    // outside the timed part, since the game itself would know: volumes switched or moved, and
    // bodies it moved or gave a velocity (anything else about a body the simulation did, and
    // the raw world does that itself).
    void FindChanges() {
        moved_.clear();
        toggled_.clear();
        for (Item* it : moving_) {
            if (it->collider && it->collider->IsActiveAndEnabled() != it->inWorld) toggled_.push_back(it);
            btTransform now = it->collider ? VolumePose(*it->collider) : Pose(it->body->GetTransform());
            it->setVelocity = it->body && !it->body->isKinematic && it->body->Velocity() != it->afterVelocity;
            if (now == it->last && !it->setVelocity) continue;
            it->teleport = now != it->last;
            it->last = now;
            moved_.push_back(it);
        }
    }
    // Where the engine's step left its bodies, to tell the game's next changes from it.
    void AfterEngineStep() {
        for (Item* it : moving_)
            if (it->body) {
                it->last = Pose(it->body->GetTransform());
                it->afterVelocity = it->body->Velocity();
            }
    }

    // One step as a raw program would do it: the moved objects placed, the world stepped, and
    // the trigger pairs that started found.
    void Step(float dt) {
        for (Item* it : toggled_) {
            if (it->inWorld) {
                dynamics_.removeCollisionObject(it->object.get());
                it->inWorld = false;
            } else {
                Insert(*it);
            }
        }
        for (Item* it : moved_) {
            if (it->rigid) {
                if (it->teleport) it->rigid->setWorldTransform(it->last);
                if (it->setVelocity) it->rigid->setLinearVelocity(Bt(it->body->Velocity()));
                if (!it->body->isKinematic) it->rigid->activate(true);
            } else if (it->inWorld) {
                it->object->setWorldTransform(it->last);
                dynamics_.updateSingleAabb(it->object.get());
            } else {
                it->object->setWorldTransform(it->last);
            }
        }
        dynamics_.stepSimulation(dt, 0);
        // Trigger overlaps from the step's own narrow phase: every manifold with a trigger side
        // and a point at or inside touching distance.
        now_.clear();
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (a->hasContactResponse() && b->hasContactResponse()) continue;
            bool overlap = false;
            for (int k = 0; k < m->getNumContacts() && !overlap; ++k) overlap = m->getContactPoint(k).getDistance() <= 0;
            if (!overlap) continue;
            auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
            now_.emplace_back(std::min(x, y), std::max(x, y));
        }
        std::sort(now_.begin(), now_.end());
        now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
        started_ = 0;
        size_t j = 0;
        for (const auto& p : now_) {
            while (j < touching_.size() && touching_[j] < p) ++j;
            if (j == touching_.size() || touching_[j] != p) ++started_;
        }
        touching_.swap(now_);
    }

private:
    struct Item {
        Collider* collider = nullptr;  // a static volume or a trigger
        RigidBody* body = nullptr;     // a body with its colliders
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btCollisionObject> object;
        btRigidBody* rigid = nullptr;
        btTransform last;
        bool inWorld = false;
        bool teleport = false, setVelocity = false;
        Vec3 afterVelocity;
    };

    void Insert(Item& it) {
        if (it.collider->isTrigger)
            dynamics_.addCollisionObject(it.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
        else
            dynamics_.addCollisionObject(it.object.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        it.inWorld = true;
    }

    static btTransform Pose(const Transform& t) { return btTransform(Bt(t.Rotation()), Bt(t.Position())); }
    static btTransform VolumePose(const Collider& c) {
        const Transform& t = c.GetTransform();
        Quat q = t.Rotation();
        return btTransform(Bt(q), Bt(t.Position() + q * Vec3::Scale(c.Spec().center, t.LossyScale())));
    }
    static std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) {
        ColliderSpec s = c.Spec();
        Vec3 scale = c.GetTransform().LossyScale();
        auto abs = [](float f) { return std::max(1e-4f, std::fabs(f)); };
        switch (s.shape) {
            case ColliderShape::Sphere:
                return std::make_unique<btSphereShape>(abs(s.dims.x) * std::max({abs(scale.x), abs(scale.y), abs(scale.z)}));
            case ColliderShape::Capsule: {
                float r = abs(s.dims.x) * std::max(abs(scale.x), abs(scale.z));
                return std::make_unique<btCapsuleShape>(r, std::max(0.0f, abs(s.dims.y) * abs(scale.y) - 2 * r));
            }
            case ColliderShape::Box:
            default: return std::make_unique<btBoxShape>(Bt(Vec3::Scale(s.dims, scale) * 0.5f).absolute());
        }
    }

    // Bullet's own group test, and volumes of one object never paired, as the engine does.
    struct SameObjectFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
            return !a->getUserPointer() || a->getUserPointer() != b->getUserPointer();
        }
    } filter_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld dynamics_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<Item*> moving_, moved_, toggled_;
    size_t triggers_ = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> now_, touching_;
    size_t started_ = 0;
};

// --- the raw Detour mirror --------------------------------------------------------------------

// The same agents steered by Detour's crowd over the engine's own mesh, with its avoidance off
// so that it does what the engine's agents do: follow the corridor to the destination.
class RawNavigation {
public:
    RawNavigation(World& world, NavMeshSystem& nav) {
        const dtNavMesh* mesh = nav.Mesh().NativeMesh();
        if (!mesh) return;
        for (NavAgent* a : world.FindComponents<NavAgent>()) agents_.push_back({a, -1, {}});
        crowd_ = dtAllocCrowd();
        if (!crowd_->init(static_cast<int>(agents_.size()) + 1, 2.0f, const_cast<dtNavMesh*>(mesh))) {
            dtFreeCrowd(crowd_);
            crowd_ = nullptr;
            return;
        }
        crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
        for (Agent& a : agents_) {
            dtCrowdAgentParams p{};
            p.radius = a.agent->radius;
            p.height = a.agent->height;
            p.maxAcceleration = a.agent->acceleration;
            p.maxSpeed = a.agent->speed;
            p.collisionQueryRange = p.radius * 4;
            p.pathOptimizationRange = p.radius * 30;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS;
            Vec3 pos = a.agent->GetTransform().Position();
            float at[3] = {pos.x, pos.y, pos.z};
            a.index = crowd_->addAgent(at, &p);
        }
    }
    ~RawNavigation() {
        if (crowd_) dtFreeCrowd(crowd_);
    }
    bool Ready() const { return crowd_ != nullptr; }

    // Destination and speed changes the game made, found outside the timed part.
    void FindChanges() {
        changed_.clear();
        for (Agent& a : agents_) {
            Vec3 d = a.agent->HasPath() ? a.agent->Destination() : a.agent->GetTransform().Position();
            if (d == a.target && a.speed == a.agent->speed) continue;
            a.target = d;
            a.speed = a.agent->speed;
            changed_.push_back(&a);
        }
    }
    void Step(float dt) {
        if (!crowd_) return;
        for (Agent* a : changed_) {
            if (a->index < 0) continue;
            dtCrowdAgentParams p = crowd_->getAgent(a->index)->params;
            p.maxSpeed = std::max(0.0f, a->speed);
            crowd_->updateAgentParameters(a->index, &p);
            float ext[3] = {2, 4, 2}, t[3] = {a->target.x, a->target.y, a->target.z}, near[3];
            dtPolyRef ref = 0;
            crowd_->getNavMeshQuery()->findNearestPoly(t, ext, crowd_->getFilter(0), &ref, near);
            if (ref) crowd_->requestMoveTarget(a->index, ref, near);
        }
        crowd_->update(dt, nullptr);
    }

private:
    struct Agent {
        NavAgent* agent;
        int index;
        Vec3 target;
        float speed = -1;
    };
    dtCrowd* crowd_ = nullptr;
    std::vector<Agent> agents_;
    std::vector<Agent*> changed_;
};

// --- one play of a level ----------------------------------------------------------------------

struct PlayFigures {
    double startNs = 0;           // world made, level loaded, first frame stepped
    long frames = 0;
    double frameNs = 0;           // wall time per frame, world.Step only
    double frameCpuNs = 0;        // the thread's CPU time per frame, world.Step only
    double renderNs = 0;          // the renderer's wall time per frame, when rendered
    double renderCpuNs = 0;       // the thread's CPU time per render
    double drawCalls = 0;         // per rendered frame
    std::map<std::string, double> passNs;  // per frame
    double physicsNs = 0, rawPhysicsNs = 0;  // per physics step
    double navNs = 0, rawNavNs = 0;          // per frame with agents
    long physicsSteps = 0;
    size_t rawTriggers = 0, rawObjects = 0, touching = 0;
    int awakeBodies = 0, sleepingBodies = 0;  // at the end of the play
    // Heap allocations per steady frame, by phase: total allocations and steady frames.
    std::map<Phase, std::pair<long, long>> allocations;
    std::map<Phase, long> renderAllocations;  // the renderer's, over the same steady frames
    long libraryAllocations = 0;  // Bullet's and Detour's, over the same steady frames
    long worstSteadyFrame = 0;
    std::string worstSteadyWhere;
    std::string outcome;
};

std::string SystemName(const WorldSystem& s) {
    std::string n = DemangledTypeName(typeid(s));
    if (n.rfind("hs::", 0) == 0) n = n.substr(4);
    return n;
}

// Times each pass of the frame, and runs the raw mirrors right after the engine's own pass,
// outside the engine's time.
class Probe : public FrameProbe {
public:
    void Enter(FramePass pass, const WorldSystem* system) override {
        if (pass == FramePass::PhysicsSystem && system == physics && raw) raw->FindChanges();
        start_ = NowNs();
    }
    void Leave(FramePass pass, const WorldSystem* system) override {
        double t = NowNs() - start_;
        switch (pass) {
            case FramePass::StartHooks:
            case FramePass::UpdateHooks:
            case FramePass::PhysicsHooks: hooks += t; break;
            case FramePass::Destruction:
            case FramePass::SceneLoad: other += t; break;
            case FramePass::PhysicsSystem:
                if (system == physics) {
                    physicsNs += t;
                    ++physicsSteps;
                    if (raw) {
                        raw->AfterEngineStep();
                        double r0 = NowNs();
                        raw->Step(0.02f);
                        rawPhysicsNs += NowNs() - r0;
                    }
                } else {
                    bySystem[system] += t;
                }
                break;
            case FramePass::System:
                bySystem[system] += t;
                if (system == nav) {
                    navNs += t;
                    ++navFrames;
                    if (rawNav) {
                        rawNav->FindChanges();
                        double r0 = NowNs();
                        rawNav->Step(kFrame);
                        rawNavNs += NowNs() - r0;
                    }
                }
                break;
        }
    }

    const WorldSystem* physics = nullptr;
    const WorldSystem* nav = nullptr;
    RawPhysics* raw = nullptr;
    RawNavigation* rawNav = nullptr;
    double hooks = 0, other = 0, physicsNs = 0, rawPhysicsNs = 0, navNs = 0, rawNavNs = 0;
    long physicsSteps = 0, navFrames = 0;
    std::map<const WorldSystem*, double> bySystem;

private:
    double start_ = 0;
};

struct Offscreen {
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<RenderTarget> target;
    bool Make(int w, int h) {
        WindowOptions wo;
        wo.offscreen = true;
        wo.hidden = true;
        wo.width = w;
        wo.height = h;
        std::string error;
        window = Window::Create(wo, error);
        if (!window) return false;
        renderer = std::make_unique<GLRenderer>();
        if (!renderer->Ready()) return false;
        target = std::make_unique<RenderTarget>(w, h);
        return target->Valid();
    }
    ~Offscreen() {
        target.reset();
        renderer.reset();
        window.reset();
    }
};

// One play. `probed` times every pass and runs the raw mirrors beside the engine; otherwise
// only the frame is timed and the heap allocations counted.
// What every play's world is made with but its data folder: seed 1, the sound mixed offscreen,
// the analytics and the navigation cache in the benchmark's output folder.
WorldSettings g_settings;

PlayFigures Play(const fs::path& dataDir, const std::string& level, bool probed, Offscreen* screen) {
    PlayFigures f;
    WorldSettings settings = g_settings;
    settings.dataDir = dataDir.string();
    double t0 = NowNs();
    auto world = std::make_unique<World>(settings);
    SceneLoader::Install(*world);
    if (!world->LoadSceneNow(level)) {
        std::fprintf(stderr, "bench_frame: level %s cannot be loaded\n", level.c_str());
        std::exit(2);
    }
    world->System<Display>().SetSize(540, 960);
    // Right at the first two stops, wrong at the last: running, hiding and searching all played.
    app::Bot bot(*world, g_plan);
    bot.thinkTime = 0.5f;
    bot.BeforeFrame();
    world->Step(kFrame);
    bot.AfterFrame();
    f.startNs = NowNs() - t0;

    Probe probe;
    std::unique_ptr<RawPhysics> raw;
    std::unique_ptr<RawNavigation> rawNav;
    if (probed) {
        probe.physics = world->FindSystem<PhysicsWorld>();
        if (auto* nav = world->FindSystem<NavMeshSystem>()) {
            probe.nav = nav;
            rawNav = std::make_unique<RawNavigation>(*world, *nav);
            if (rawNav->Ready()) probe.rawNav = rawNav.get();
        }
        raw = std::make_unique<RawPhysics>(*world);
        probe.raw = raw.get();
        world->SetFrameProbe(&probe);
    }

    double stepNs = 0, renderNs = 0, stepCpuNs = 0, renderCpuNs = 0;
    long frames = 0, afterOutcome = -1, sincePhase = 0, draws = 0;
    Phase phase = Phase::Running;
    for (long i = 1; i < kMaxFrames; ++i) {
        bot.BeforeFrame();
        long a0 = g_allocations.load(std::memory_order_relaxed);
        long l0 = g_libraryAllocations.load(std::memory_order_relaxed);
        static const long traceFrame = std::getenv("HS_BENCH_TRACE_FRAME") ? std::atol(std::getenv("HS_BENCH_TRACE_FRAME")) : -2;
        // HS_BENCH_TRACE_FRAME=-1 traces every frame that is steady so far, without stopping.
        g_traceAll = traceFrame == -1;
        g_trace = !probed && (i + 1 == traceFrame || (g_traceAll && sincePhase >= kSettleFrames && phase != Phase::Over));
        // The thread clock is read outside the wall clock's interval, so that its own cost (a
        // system call) stays out of the wall figure.
        double c0 = ThreadCpuNs();
        double s0 = NowNs();
        world->Step(kFrame);
        stepNs += NowNs() - s0;
        stepCpuNs += ThreadCpuNs() - c0 - CpuIntervalOverheadNs();
        if (g_trace && traceFrame != -1) std::exit(0);
        g_trace = false;
        // HS_BENCH_TRACE_FRAME=0 lists the frames that allocate instead.
        if (traceFrame == 0 && !probed && g_allocations.load() != a0)
            std::fprintf(stderr, "frame %ld: %ld allocations\n", i + 1, g_allocations.load() - a0);
        long allocs = g_allocations.load(std::memory_order_relaxed) - a0;
        long renderAllocs = 0;
        if (screen) {
            long ra0 = g_allocations.load(std::memory_order_relaxed);
            double rc0 = ThreadCpuNs();
            double r0 = NowNs();
            g_trace = g_traceAll && sincePhase >= kSettleFrames && phase != Phase::Over;
            screen->renderer->Render(*world, 540, 960, screen->target->Framebuffer());
            g_trace = false;
            renderNs += NowNs() - r0;
            renderCpuNs += ThreadCpuNs() - rc0 - CpuIntervalOverheadNs();
            renderAllocs = g_allocations.load(std::memory_order_relaxed) - ra0;
            draws += screen->renderer->DrawCalls();
        }
        ++frames;
        bot.AfterFrame();
        Phase now = PhaseOf(*world);
        if (now != phase) {
            phase = now;
            sincePhase = 0;
        }
        if (++sincePhase > kSettleFrames && !probed) {
            auto& [total, count] = f.allocations[phase];
            total += allocs;
            f.renderAllocations[phase] += renderAllocs;
            if (phase != Phase::Over) f.libraryAllocations += g_libraryAllocations.load(std::memory_order_relaxed) - l0;
            ++count;
            if (allocs > f.worstSteadyFrame) {
                f.worstSteadyFrame = allocs;
                f.worstSteadyWhere = std::string(PhaseName(phase)) + " frame " + std::to_string(i + 1);
            }
        }
        if (!bot.Outcome().empty() && ++afterOutcome >= kFramesAfterOutcome) break;
    }
    if (g_traceAll && !probed && (screen || !g_renderWanted)) std::exit(0);  // one play traced is enough
    world->SetFrameProbe(nullptr);
    for (RigidBody* rb : world->FindComponents<RigidBody>())
        if (btRigidBody* n = PhysicsWorld::NativeBody(*rb)) (n->isActive() ? f.awakeBodies : f.sleepingBodies)++;
    f.frames = frames;
    f.frameNs = stepNs / frames;
    f.frameCpuNs = stepCpuNs / frames;
    f.renderNs = renderNs / frames;
    f.renderCpuNs = renderCpuNs / frames;
    f.drawCalls = static_cast<double>(draws) / frames;
    f.outcome = bot.Outcome();
    if (probed) {
        for (auto& [s, t] : probe.bySystem) f.passNs[SystemName(*s)] += t / frames;
        f.passNs["hooks"] = probe.hooks / frames;
        f.passNs["destruction, loads"] = probe.other / frames;
        f.passNs["PhysicsWorld"] = probe.physicsNs / frames;
        f.physicsSteps = probe.physicsSteps;
        f.physicsNs = probe.physicsSteps ? probe.physicsNs / probe.physicsSteps : 0;
        f.rawPhysicsNs = probe.physicsSteps ? probe.rawPhysicsNs / probe.physicsSteps : 0;
        f.navNs = probe.navFrames ? probe.navNs / probe.navFrames : 0;
        f.rawNavNs = probe.navFrames && probe.rawNav ? probe.rawNavNs / probe.navFrames : 0;
        f.rawTriggers = raw->Triggers();
        f.rawObjects = raw->Objects();
        f.touching = raw->Touching();
    }
    world.reset();
    return f;
}

// The program itself started on the level for one headless frame: process start to exit.
double ProcessStartNs(const fs::path& dataDir, const fs::path& stateDir, const std::string& level) {
    std::string data = dataDir.string(), state = stateDir.string();
    std::vector<std::string> args = {HS_HIDESEEK, "--headless", "--frames", "1", "--data-dir", data,
                                     "--state-dir", state, "--level", level};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    double t0 = NowNs();
    pid_t pid = 0;
    int status = 0;
    bool ok = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
              WIFEXITED(status) && WEXITSTATUS(status) == 0;
    double t = NowNs() - t0;
    posix_spawn_file_actions_destroy(&quiet);
    return ok ? t : -1;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(CountedBulletAlloc, CountedBulletFree);
    dtAllocSetCustom(CountedDetourAlloc, CountedBulletFree);
    std::vector<std::string> levels = {"Level1", "Props10", "Props100", "Seekers300", "Characters50", "Characters50Capsules"};
    int runs = 5;
    bool render = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) levels = Split(argv[++i]);
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--render") render = g_renderWanted = true;
        else if (a == "--plan" && i + 1 < argc) {
            g_plan.clear();
            for (const char* p = argv[++i]; *p; ++p)
                g_plan.push_back(*p == 'W' ? app::BotChoice::Wrong : *p == 'N' ? app::BotChoice::None : app::BotChoice::Right);
        }
        else if (a.rfind("--benchmark", 0) == 0) continue;  // scripts/bench passes these to every program
        else {
            std::fprintf(stderr, "usage: bench_frame [--levels A,B,...] [--runs N] [--render] [--plan RRW]\n");
            return 2;
        }
    }
    fs::path benchData = HS_BENCH_DATA_DIR;
    fs::path outDir = fs::path(HS_BENCH_OUT_DIR) / "frame";
    std::error_code ec;
    fs::create_directories(outDir, ec);
    g_settings.analyticsPath = (outDir / "analytics.jsonl").string();
    fs::path navCache = outDir / "state" / "navmesh";
    g_settings.navCacheDir = navCache.string();
    std::unique_ptr<Offscreen> screen;
    if (render) {
        screen = std::make_unique<Offscreen>();
        if (!screen->Make(540, 960)) {
            std::fprintf(stderr, "bench_frame: no offscreen GL context; rendering left out\n");
            screen.reset();
        }
    }

    // Per level: CPU per headless frame, per render and draw calls, for the comparisons at the end.
    std::map<std::string, std::array<double, 3>> costs;
    std::string cmd;
    for (int i = 0; i < argc; ++i) cmd += std::string(i ? " " : "") + argv[i];
    std::printf("%s\n", cmd.c_str());
    for (const std::string& level : levels) {
        // The generated levels and Level1 come from the benchmark's own data; the other shipped
        // levels are played from the game's data as they ship (read only: the cache is here).
        fs::path dataDir = fs::exists(benchData / "scenes" / (level + ".json")) ? benchData : fs::path(HS_SHIPPED_DATA_DIR);
        // Once untimed with no navigation cache, so that the mesh is built and kept and the files
        // the level reads are in the page cache for every run; that play's start is the cold one.
        fs::remove_all(navCache, ec);
        double coldStart = Play(dataDir, level, false, nullptr).startNs;
        std::vector<PlayFigures> timed, probed;
        std::vector<double> processStarts;
        for (int r = 0; r < runs; ++r) {
            timed.push_back(Play(dataDir, level, false, screen.get()));
            probed.push_back(Play(dataDir, level, true, nullptr));
            processStarts.push_back(ProcessStartNs(dataDir, outDir / "state", level));
        }
        auto stat = [&](const std::vector<PlayFigures>& v, auto get) {
            std::vector<double> xs;
            for (const PlayFigures& f : v) xs.push_back(get(f));
            return std::pair{Median(xs), Min(xs)};
        };
        auto [frameMed, frameMin] = stat(timed, [](const PlayFigures& f) { return f.frameNs; });
        auto [startMed, startMin] = stat(timed, [](const PlayFigures& f) { return f.startNs; });
        const PlayFigures& first = timed.front();
        const PlayFigures& p = probed.front();
        std::printf("\n== %s: %ld frames, outcome %s, %zu collision objects (%zu triggers), %zu pairs touching and %d of %d "
                    "bodies asleep at the end\n",
                    level.c_str(), first.frames, first.outcome.c_str(), p.rawObjects, p.rawTriggers, p.touching,
                    first.sleepingBodies, first.sleepingBodies + first.awakeBodies);
        // The start has a target for the shipped levels and the hundredfold props; the other
        // generated levels are there for what they stress, not for their start.
        double startTarget = level == "Props100" ? 300 : level.rfind("Level", 0) == 0 ? 40 : 0;
        std::printf("  start to first frame        %9.2f ms median, %9.2f ms min", startMed / 1e6, startMin / 1e6);
        if (startTarget > 0)
            std::printf("   (target <= %.0f ms)  %s", startTarget, startMed / 1e6 <= startTarget ? "met" : "MISSED");
        std::printf(";  %.2f ms without a navigation cache\n", coldStart / 1e6);
        std::printf("  process start to exit, one headless frame: %9.2f ms median, %9.2f ms min\n", Median(processStarts) / 1e6,
                    Min(processStarts) / 1e6);
        auto [cpuMed, cpuMin] = stat(timed, [](const PlayFigures& f) { return f.frameCpuNs; });
        std::printf("  CPU per headless frame      %9.2f us median, %9.2f us min   (the thread's own clock)\n", cpuMed / 1e3,
                    cpuMin / 1e3);
        std::printf("  wall time per headless frame %8.2f us median, %9.2f us min   (%.0f frames/s)\n", frameMed / 1e3,
                    frameMin / 1e3, 1e9 / frameMed);
        costs[level] = {frameMed, 0, first.drawCalls};
        if (screen) {
            auto [rMed, rMin] = stat(timed, [](const PlayFigures& f) { return f.renderNs; });
            auto [rcMed, rcMin] = stat(timed, [](const PlayFigures& f) { return f.renderCpuNs; });
            std::printf("  CPU per render, 540x960     %9.2f us median, %9.2f us min   (the thread's own clock)\n", rcMed / 1e3,
                        rcMin / 1e3);
            std::printf("  wall time per render        %9.2f us median, %9.2f us min;  %.1f draw calls per frame\n",
                        rMed / 1e3, rMin / 1e3, first.drawCalls);
            costs[level][1] = rMed;
        }
        std::printf("  per pass (us per frame, median of the probed runs):\n");
        std::map<std::string, std::vector<double>> passes;
        for (const PlayFigures& f : probed)
            for (auto& [name, t] : f.passNs) passes[name].push_back(t);
        for (auto& [name, xs] : passes) std::printf("    %-24s %9.2f\n", name.c_str(), Median(xs) / 1e3);
        auto [phys, physMin] = stat(probed, [](const PlayFigures& f) { return f.physicsNs; });
        auto [rawPhys, rawPhysMin] = stat(probed, [](const PlayFigures& f) { return f.rawPhysicsNs; });
        std::vector<double> physRatios, navRatios;
        for (const PlayFigures& f : probed) {
            if (f.rawPhysicsNs > 0) physRatios.push_back(f.physicsNs / f.rawPhysicsNs);
            if (f.rawNavNs > 0) navRatios.push_back(f.navNs / f.rawNavNs);
        }
        std::printf("  physics step: engine %.2f us, raw Bullet %.2f us  -> %.2fx median, %.2fx min  (target <= 1.5x)  %s\n",
                    phys / 1e3, rawPhys / 1e3, Median(physRatios), Min(physRatios),
                    Median(physRatios) <= 1.5 ? "met" : "MISSED");
        auto [nav, navMin] = stat(probed, [](const PlayFigures& f) { return f.navNs; });
        auto [rawNav, rawNavMin] = stat(probed, [](const PlayFigures& f) { return f.rawNavNs; });
        if (rawNav > 0)
            std::printf("  navigation per frame: engine %.2f us, raw Detour crowd %.2f us  -> %.2fx median\n", nav / 1e3,
                        rawNav / 1e3, Median(navRatios));
        std::printf("  heap allocations per steady frame (more than %ld frames into a phase), world step%s:\n", kSettleFrames,
                    screen ? " and render" : "");
        std::map<Phase, std::pair<long, long>> sum;
        std::map<Phase, long> renderSum;
        long worst = 0;
        std::string where;
        for (const PlayFigures& f : timed) {
            for (auto& [ph, tc] : f.allocations) {
                sum[ph].first += tc.first;
                sum[ph].second += tc.second;
            }
            for (auto& [ph, n] : f.renderAllocations) renderSum[ph] += n;
            if (f.worstSteadyFrame > worst) {
                worst = f.worstSteadyFrame;
                where = f.worstSteadyWhere;
            }
        }
        long total = 0, library = 0;
        for (const PlayFigures& f : timed) library += f.libraryAllocations;
        // One line per level and phase, the same words on every line, so that a run over all
        // levels reads as a table (grep "^allocations").
        for (auto& [ph, tc] : sum) {
            auto per = [&](long n) { return tc.second ? static_cast<double>(n) / tc.second : 0.0; };
            std::printf("allocations %-8s %-10s step %7.3f per frame (%ld in %ld frames)", level.c_str(), PhaseName(ph),
                        per(tc.first), tc.first, tc.second);
            if (screen) std::printf("  render %7.3f per frame (%ld)", per(renderSum[ph]), renderSum[ph]);
            std::printf("\n");
            if (ph != Phase::Over) total += tc.first + renderSum[ph];
        }
        // The target counts the libraries' allocations with the engine's: the engine decides how
        // it calls them, and steady play makes none of either.
        std::printf("    worst steady frame: %ld (%s)   target 0 while running, hiding, searching: %s\n", worst,
                    where.empty() ? "-" : where.c_str(), total + library == 0 ? "met" : "MISSED");
        std::printf("    inside Bullet and Detour over the same frames: %ld (counted in the target)\n", library);
    }
    // A level played both with its models and with the posed capsules they replaced (the
    // level's name and "Capsules"), side by side.
    for (const auto& [name, c] : costs) {
        const std::string suffix = "Capsules";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        auto models = costs.find(name.substr(0, name.size() - suffix.size()));
        if (models == costs.end()) continue;
        const auto& m = models->second;
        std::printf("\n== %s, skinned models against posed capsules\n", models->first.c_str());
        std::printf("  CPU per headless frame      %9.2f us against %9.2f us  -> %.2fx\n", m[0] / 1e3, c[0] / 1e3,
                    c[0] > 0 ? m[0] / c[0] : 0.0);
        if (screen)
            std::printf("  CPU per render, 540x960     %9.2f us against %9.2f us  -> %.2fx;  %.1f draw calls against %.1f\n",
                        m[1] / 1e3, c[1] / 1e3, c[1] > 0 ? m[1] / c[1] : 0.0, m[2], c[2]);
    }
    return 0;
}
