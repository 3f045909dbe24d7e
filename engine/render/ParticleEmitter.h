#pragma once
// A simulated particle emitter: emits over a duration (looping or once) at a rate and in
// bursts, from a sphere or a cone, and moves, ages and expires its particles. Randomness comes
// from the shared engine random, so a seeded run replays exactly. The emitter owns its
// particles; the renderer reads them through Particles() and draws them. Its Simulation system
// steps every live emitter once per frame with scaled time.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector.h"
#include "engine/core/WorldSystem.h"

namespace hs {

enum class ParticleShape { Sphere, Cone };
enum class ParticleSpace { Local, World };

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
};

struct Particle {
    Vec3 position;  // in the emitter's simulation space (see WorldPosition)
    Vec3 velocity;
    float size = 1;
    Color color;
    float age = 0;
    float lifetime = 1;
};

class ParticleEmitter : public Component {
public:
    float duration = 5;           // seconds of one emission cycle
    bool looping = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float gravity = 0;            // multiples of 9.81 m/s² pulling towards world -Y
    float emissionRate = 10;      // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    bool emissionEnabled = true;  // off: nothing new is emitted, the cycle still runs
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;             // of the sphere, or of the cone's base disc
    float coneAngle = 25;         // degrees from the cone's axis (the transform's forward)
    ParticleSpace simulationSpace = ParticleSpace::Local;
    bool playOnAwake = true;
    int maxParticles = 1000;

    // Starts a cycle (when stopped, or when a one-shot cycle has ended) or resumes; with
    // children, every emitter below it on an active object too.
    void Play(bool withChildren = true);
    // Ends emission; the live particles run out their lifetime unless cleared.
    void Stop(bool withChildren = true, bool clear = false);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // For editor-bound events, which call methods without arguments.
    void PlayWithChildren() { Play(true); }
    void StopWithChildren() { Stop(true, false); }
    void ClearWithChildren() { Clear(true); }
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Playing: a cycle runs, or a finished one-shot cycle still has particles alive.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return playing_ && !cycleDone_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    Vec3 WorldPosition(const Particle& p) const;
    // Seconds into the current cycle.
    float CycleTime() const { return cycleTime_; }

    // Moves the simulation on by dt seconds. Called by the Simulation; public for tools.
    void Simulate(float dt);

    void OnEnable() override;
    // The most particles alive at once from the emitter's own emission, capped by maxParticles.
    size_t PeakParticles() const;
    void OnDisable() override;

    // Steps every live emitter of the world.
    class Simulation final : public WorldSystem {
    public:
        using WorldSystem::WorldSystem;
        FrameStage Stage() const override { return FrameStage::Animation; }
        void FrameUpdate(const Time& time) override;
        void ComponentDestroyed(Component& c) override;
        void Add(ParticleEmitter& e);
        void Remove(ParticleEmitter& e);

    private:
        std::vector<ParticleEmitter*> emitters_;
    };

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void Spawn(int count);
    void Register();

    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float emitCarry_ = 0;   // fraction of a particle owed by the rate
    bool freshCycle_ = false;  // bursts at the cycle's time 0 are still due
    bool playing_ = false;
    bool cycleDone_ = false;
};

} // namespace hs
