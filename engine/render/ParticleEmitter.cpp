/*
 * Spawns, ages and moves particles on the CPU. An enabled emitter is listed with its world's
 * Simulation system, which steps it each frame through Simulate; that moves the living particles
 * first and then emits new ones along the cycle's timeline. playing_ and cycleDone_ together give
 * the state: both set means emission is over while the last particles live out their time.
 * Positions and velocities are kept in the space simulationSpace names, so they must be read
 * through WorldPosition.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderLists.h"

namespace hs {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;

Vec3 RandomUnitVector(Random& random) {
    // Rejection keeps the directions uniform; the bound on tries only guards a broken random.
    for (int i = 0; i < 64; ++i) {
        Vec3 v{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
        float l2 = v.SqrLength();
        // Points outside the unit ball are dropped because the cube's corners would favour the
        // diagonals, and points near zero because dividing by their length is unstable.
        if (l2 > 1e-6f && l2 <= 1) return v / std::sqrt(l2);
    }
    return Vec3::Up();
}
} // namespace

void ParticleEmitter::Play(bool withChildren) {
    PlaySelf();
    if (!withChildren) return;
    Owner().ForEachComponentInChildren<ParticleEmitter>([&](ParticleEmitter* e) {
        if (e != this) e->PlaySelf();
    });
}

void ParticleEmitter::Stop(bool withChildren, bool clear) {
    StopSelf(clear);
    if (!withChildren) return;
    Owner().ForEachComponentInChildren<ParticleEmitter>([&](ParticleEmitter* e) {
        if (e != this) e->StopSelf(clear);
    }, true);
}

void ParticleEmitter::Clear(bool withChildren) {
    particles_.clear();
    if (!withChildren) return;
    Owner().ForEachComponentInChildren<ParticleEmitter>([](ParticleEmitter* e) { e->particles_.clear(); }, true);
}

// Does nothing in the middle of a cycle, so repeated calls do not restart it. Once the cycle is
// done it begins a new one, even with old particles still alive.
void ParticleEmitter::PlaySelf() {
    if (playing_ && !cycleDone_) return;
    playing_ = true;
    cycleDone_ = false;
    cycleTime_ = 0;
    emitCarry_ = 0;
    freshCycle_ = true;
}

// Without `clear` the living particles stay, and Simulate goes on ageing and moving them.
void ParticleEmitter::StopSelf(bool clear) {
    playing_ = false;
    cycleDone_ = true;
    emitCarry_ = 0;
    if (clear) particles_.clear();
}

// Works whether or not the emitter plays, within maxParticles.
void ParticleEmitter::Emit(int count) { Spawn(count); }

Vec3 ParticleEmitter::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::World ? p.position : GetTransform().TransformPoint(p.position);
}

// Spawns only as many as there is room for: with maxParticles 100 and 90 alive, a request for 30
// yields 10. A negative count spawns none. The negated test also turns away a NaN lifetime.
void ParticleEmitter::Spawn(int count) {
    if (!(startLifetime > 0)) return;
    const Transform& t = GetTransform();
    int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    Random& random = GetWorld().GetRandom();
    for (int i = 0; i < count; ++i) {
        Vec3 pos, dir;
        if (shape == ParticleShape::Sphere) {
            dir = RandomUnitVector(random);
            // Volume grows with the cube of the radius, so the cube root keeps particles from
            // crowding the middle: a random 0.125 lands at half the radius.
            pos = dir * (radius * std::cbrt(random.Value()));
        } else {
            float u = random.Value();
            float theta = random.Range(0.0f, 2 * kPi);
            float r = std::sqrt(u);  // uniform over the base disc
            // Particles leave the cone's side wall at the cone angle and its centre straight
            // along the axis, so the spray fans out like the cone it is drawn from.
            float tilt = coneAngle * kPi / 180.0f * r;
            // The disc lies in the local XY plane with the cone's axis along +Z. For a coneAngle
            // of 30 and u = 0.25, r is 0.5 and the particle leaves tilted by 15 degrees.
            pos = Vec3{std::cos(theta), std::sin(theta), 0} * (radius * r);
            dir = Vec3{std::sin(tilt) * std::cos(theta), std::sin(tilt) * std::sin(theta), std::cos(tilt)};
        }
        Particle p;
        p.velocity = dir * startSpeed;
        p.position = pos;
        // World particles are placed once, at birth, so later moves of the emitter do not drag
        // them along.
        if (simulationSpace == ParticleSpace::World) {
            p.position = t.TransformPoint(pos);
            p.velocity = t.TransformDirection(p.velocity);
        }
        p.size = startSize;
        p.color = startColor;
        p.lifetime = startLifetime;
        particles_.push_back(p);
    }
}

// Expired particles go before the move, and spawning comes last, so a new particle is first aged
// and moved in the next step.
void ParticleEmitter::Simulate(float dt) {
    if (!(dt > 0)) return;
    for (Particle& p : particles_) p.age += dt;
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    Vec3 g{0, -gravity * kGravity, 0};
    // Gravity pulls down in the world, so it is turned into the emitter's frame for local
    // particles.
    if (simulationSpace == ParticleSpace::Local) g = GetTransform().Rotation().Inverse() * g;
    for (Particle& p : particles_) {
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }

    // A step that crosses the end of a looping cycle is split there. With duration 1, cycleTime_
    // 0.9 and dt 0.3, the first pass covers 0.9 to 1.0 and the second 0 to 0.2.
    float remaining = dt;
    while (playing_ && !cycleDone_) {
        float from = cycleTime_;
        float to = std::min(cycleTime_ + remaining, std::max(duration, 0.0f));
        if (emissionEnabled) {
            // The span excludes its start and includes its end, so a burst on the border of two
            // steps fires once. Only a fresh cycle includes its start, or a burst at time 0 would
            // never fire.
            for (const ParticleBurst& b : bursts)
                if ((b.time > from || (freshCycle_ && b.time >= from)) && b.time <= to) Spawn(b.count);
            emitCarry_ += std::max(emissionRate, 0.0f) * (to - from);
            // The slack keeps float sums of frame times (29.99998 for 30) from losing one.
            int n = static_cast<int>(std::floor(emitCarry_ + 1e-3f));
            // The fraction carries over: at 10 per second and steps of 0.016 s, the seventh step
            // reaches 1.12, spawns one and keeps 0.12. A carry rounded up by the slack turns
            // slightly negative, which evens out later.
            emitCarry_ -= static_cast<float>(n);
            Spawn(n);
        } else {
            // Time spent with emission off builds up no backlog.
            emitCarry_ = 0;
        }
        freshCycle_ = false;
        remaining -= to - from;
        cycleTime_ = to;
        if (cycleTime_ < duration) break;
        if (!looping) {
            cycleDone_ = true;
            break;
        }
        cycleTime_ = 0;
        freshCycle_ = true;
        // A zero-length loop would spin; its bursts come once per step instead.
        if (remaining <= 1e-7f || duration <= 0) break;
    }
    if (playing_ && cycleDone_ && particles_.empty()) playing_ = false;
}

void ParticleEmitter::Register() { GetWorld().System<Simulation>().Add(*this); }

// With duration 2, rate 10, one burst of 5 and lifetime 3, a cycle counts 1 + 5 + 20 = 26;
// looping, ceil(1.5) + 1 = 3 cycles overlap, giving 78 before the cap. Doubles keep large settings
// from overflowing an int.
size_t ParticleEmitter::PeakParticles() const {
    if (!(startLifetime > 0) || maxParticles <= 0) return 0;
    double perCycle = 1;
    for (const ParticleBurst& b : bursts) perCycle += std::max(b.count, 0);
    perCycle += std::ceil(std::max(emissionRate, 0.0f) * std::max(duration, 0.0f));
    // Particles outlive their cycle: as many cycles are alive at once as fit in one lifetime.
    double cycles = looping && duration > 0 ? std::ceil(startLifetime / duration) + 1 : 1;
    return static_cast<size_t>(std::min(perCycle * cycles, static_cast<double>(maxParticles)));
}

void ParticleEmitter::OnEnable() {
    // Sized for the most the emitter can hold at once, so that a burst in play allocates nothing.
    particles_.reserve(PeakParticles());
    RenderLists::Joined(*this);
    Register();
    if (playOnAwake) PlaySelf();
}

void ParticleEmitter::OnDisable() {
    RenderLists::Left(*this);
    if (auto* s = GetWorld().FindSystem<Simulation>()) s->Remove(*this);
    StopSelf(true);
}

void ParticleEmitter::Simulation::FrameUpdate(const Time& time) {
    if (time.deltaTime <= 0) return;
    // Goes by index and rereads the size, so an emitter added during the loop does not invalidate
    // it.
    for (size_t i = 0; i < emitters_.size(); ++i)
        if (ParticleEmitter* e = emitters_[i]; e && e->IsActiveAndEnabled()) e->Simulate(time.deltaTime);
}

// The list holds plain pointers, so a destroyed emitter has to be taken out.
void ParticleEmitter::Simulation::ComponentDestroyed(Component& c) {
    if (auto* e = dynamic_cast<ParticleEmitter*>(&c)) Remove(*e);
}

// A second entry would step the emitter twice per frame.
void ParticleEmitter::Simulation::Add(ParticleEmitter& e) {
    if (std::find(emitters_.begin(), emitters_.end(), &e) == emitters_.end()) emitters_.push_back(&e);
}

void ParticleEmitter::Simulation::Remove(ParticleEmitter& e) { std::erase(emitters_, &e); }

HS_ENUM(ParticleShape) {
    type.Value("Sphere", ParticleShape::Sphere);
    type.Value("Cone", ParticleShape::Cone);
}

HS_ENUM(ParticleSpace) {
    type.Value("Local", ParticleSpace::Local);
    type.Value("World", ParticleSpace::World);
}

HS_RECORD(ParticleBurst) {
    type.Field("time", &ParticleBurst::time);
    type.Field("count", &ParticleBurst::count);
}

HS_COMPONENT(ParticleEmitter) {
    type.Field("duration", &ParticleEmitter::duration);
    type.Field("looping", &ParticleEmitter::looping);
    type.Field("startLifetime", &ParticleEmitter::startLifetime);
    type.Field("startSpeed", &ParticleEmitter::startSpeed);
    type.Field("startSize", &ParticleEmitter::startSize);
    type.Field("startColor", &ParticleEmitter::startColor);
    type.Field("gravity", &ParticleEmitter::gravity);
    type.Field("emissionRate", &ParticleEmitter::emissionRate);
    type.Field("bursts", &ParticleEmitter::bursts);
    type.Field("emissionEnabled", &ParticleEmitter::emissionEnabled);
    type.Field("shape", &ParticleEmitter::shape);
    type.Field("radius", &ParticleEmitter::radius);
    type.Field("coneAngle", &ParticleEmitter::coneAngle);
    type.Field("simulationSpace", &ParticleEmitter::simulationSpace);
    type.Field("playOnAwake", &ParticleEmitter::playOnAwake);
    type.Field("maxParticles", &ParticleEmitter::maxParticles);
    type.Method("Play", &ParticleEmitter::PlayWithChildren);
    type.Method("Stop", &ParticleEmitter::StopWithChildren);
    type.Method("Clear", &ParticleEmitter::ClearWithChildren);
}

} // namespace hs
