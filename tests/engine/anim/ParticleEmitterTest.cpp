/*
 * Exercises emission, lifetime, motion and start/stop rules of particle emitters by stepping a
 * private world through short spans and reading counts, flags and positions. Most cases take a
 * silenced emitter from one shared helper, alter a few fields, call Play and then advance time,
 * because particles appear in a step and not in Play itself. Expected counts follow from elapsed
 * time, so the order and length of the steps are part of each case.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/render/ParticleEmitter.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Hands back an emitter with nothing running: a one-second, one-shot cycle whose particles live 10
// s, longer than these runs, so counts change only by emission unless a case shortens the
// lifetime. Each burst is a time and a count. The reference belongs to the object.
ParticleEmitter& Emitter(SceneObject& o, float rate = 0, std::vector<ParticleBurst> bursts = {}) {
    auto& e = o.AddComponent<ParticleEmitter>();
    e.playOnAwake = false;
    e.emissionRate = rate;
    e.bursts = std::move(bursts);
    e.duration = 1;
    e.looping = false;
    e.startLifetime = 10;
    e.Stop(false, true);  // adding it played it on awake
    return e;
}

// Play(false) starts the root alone, while the default Play() reaches the grandchild as well as
// the direct child.
TEST(ParticleEmitter, PlayWithChildren_StartsTheChildEmittersToo) {
    test::TestWorld w;
    auto& root = w.Create("fx");
    auto& child = w.Create("sparks", &root);
    auto& grandchild = w.Create("smoke", &child);
    auto& parent = Emitter(root, 0, {{0, 3}});
    auto& c1 = Emitter(child, 0, {{0, 4}});
    auto& c2 = Emitter(grandchild, 0, {{0, 5}});

    parent.Play(false);
    w.Step(kDt);
    EXPECT_EQ(parent.ParticleCount(), 3u);
    EXPECT_FALSE(c1.IsPlaying());
    EXPECT_EQ(c1.ParticleCount(), 0u);

    parent.Play();
    w.Step(kDt);
    EXPECT_TRUE(c1.IsPlaying());
    EXPECT_TRUE(c2.IsPlaying());
    EXPECT_EQ(c1.ParticleCount(), 4u);
    EXPECT_EQ(c2.ParticleCount(), 5u);
}

// The clock reads about 0.017 s, 0.467 s, 0.567 s and 1.067 s at the four checks, so the counts go
// 5, 5, 5 + 3 = 8 and 8 + 5 = 13.
TEST(ParticleEmitter, Bursts_EmitTheirCountAtTheirTimeInEveryCycle) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 0, {{0, 5}, {0.5f, 3}});
    e.looping = true;
    e.Play();
    w.Step(kDt);
    EXPECT_EQ(e.ParticleCount(), 5u);
    w.Run(0.45f);
    EXPECT_EQ(e.ParticleCount(), 5u);
    w.Run(0.1f);
    EXPECT_EQ(e.ParticleCount(), 8u);
    w.Run(0.5f);  // into the second cycle: its time-0 burst
    EXPECT_EQ(e.ParticleCount(), 13u);
}

// 30 per second for 0.5 s gives 15. The next run reaches 1.5 s, but the cycle ends at 1 s, so the
// count halts at 30.
TEST(ParticleEmitter, RateOverTime_EmitsEvenlyAndEndsWithAOneShotCycle) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 30);
    e.Play();
    w.Run(0.5f);
    EXPECT_EQ(e.ParticleCount(), 15u);
    w.Run(1.0f);
    EXPECT_EQ(e.ParticleCount(), 30u);
    EXPECT_FALSE(e.IsEmitting());
    EXPECT_TRUE(e.IsPlaying());  // its particles still live
}

// Emission is over at 0.2 s, so from then on only live particles keep the emitter playing. They
// are still there at 0.467 s and gone by 0.567 s.
TEST(ParticleEmitter, Particles_ExpireAfterTheirLifetimeAndThenPlayingEnds) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 0, {{0, 10}});
    e.startLifetime = 0.5f;
    e.duration = 0.2f;
    e.Play();
    w.Step(kDt);
    ASSERT_EQ(e.ParticleCount(), 10u);
    w.Run(0.45f);
    EXPECT_EQ(e.ParticleCount(), 10u);
    w.Run(0.1f);
    EXPECT_EQ(e.ParticleCount(), 0u);
    EXPECT_FALSE(e.IsPlaying());
    // A finished one-shot plays again from the start.
    e.Play();
    w.Step(kDt);
    EXPECT_EQ(e.ParticleCount(), 10u);
}

// Time keeps running while the switch is off: the burst at 0.5 s falls in the gap and is lost, not
// postponed. Back on from 0.75 s to 0.85 s, the rate adds 60 * 0.1 = 6.
TEST(ParticleEmitter, EmissionSwitch_StopsNewParticlesButLetsLiveOnesRun) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 60, {{0.5f, 100}});
    e.Play();
    w.Run(0.25f);
    size_t before = e.ParticleCount();
    ASSERT_EQ(before, 15u);
    e.emissionEnabled = false;
    w.Run(0.5f);  // past the burst too
    EXPECT_EQ(e.ParticleCount(), before);
    EXPECT_TRUE(e.IsPlaying());
    e.emissionEnabled = true;
    w.Run(0.1f);
    EXPECT_EQ(e.ParticleCount(), before + 6);
}

// An explicit Stop() ends IsPlaying although particles remain, unlike a cycle that runs out;
// removing them takes the second argument.
TEST(ParticleEmitter, StopAndClear) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 60);
    e.Play();
    w.Run(0.2f);
    size_t n = e.ParticleCount();
    e.Stop();
    w.Run(0.2f);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_EQ(e.ParticleCount(), n);
    e.Stop(true, true);
    EXPECT_EQ(e.ParticleCount(), 0u);
}

// The component joins an inactive object, so its awake waits for SetActive(true) and finds the
// burst already set. The helper is no use here, as it turns playOnAwake off.
TEST(ParticleEmitter, PlayOnAwake_StartsWhenActivatedAndDeactivationClears) {
    test::TestWorld w;
    auto& o = w.Create("fx");
    o.SetActive(false);
    auto& e = o.AddComponent<ParticleEmitter>();
    e.bursts = {{0, 7}};
    e.emissionRate = 0;
    o.SetActive(true);
    EXPECT_TRUE(e.IsPlaying());
    w.Step(kDt);
    EXPECT_EQ(e.ParticleCount(), 7u);
    o.SetActive(false);
    EXPECT_EQ(e.ParticleCount(), 0u);
    EXPECT_FALSE(e.IsPlaying());
}

TEST(ParticleEmitter, Motion_FollowsSpeedAndGravityInWorldSpace) {
    test::TestWorld w;
    auto& o = w.Create("fx");
    o.GetTransform().SetPosition({10, 0, 0});
    auto& e = Emitter(o, 0, {{0, 20}});
    e.shape = ParticleShape::Sphere;
    // With no radius all particles start at the emitter's position, so the offsets below come from
    // motion alone.
    e.radius = 0;
    e.startSpeed = 2;
    e.gravity = 1;
    e.simulationSpace = ParticleSpace::World;
    e.Play();
    w.Step(kDt);
    w.Step(0.1f);
    for (const Particle& p : e.Particles()) {
        // The drop added back is g * dt * dt = 0.0981 m: gravity changes the speed first and the
        // new speed then moves the particle for the whole step.
        Vec3 offset = p.position - Vec3{10, 0, 0};
        // 2 m/s for 0.1 s in some direction, pulled down by gravity.
        EXPECT_NEAR((offset + Vec3{0, 9.81f * 0.01f, 0}).Length(), 0.2f, 0.01f);
    }
    // Local space keeps positions relative to the emitter.
    EXPECT_NEAR(e.WorldPosition(e.Particles()[0]).x, e.Particles()[0].position.x, 1e-5f);
}

// Each run has its own world, so nothing but the seed is common to both, and the positions must
// match exactly.
TEST(ParticleEmitter, SameSeed_ReplaysTheSameParticles) {
    auto run = [] {
        test::TestWorld w{WorldSettings{.seed = 42}};
        auto& e = Emitter(w.Create("fx"), 50);
        e.shape = ParticleShape::Cone;
        e.Play();
        w.Run(0.5f);
        std::vector<Vec3> out;
        for (const Particle& p : e.Particles()) out.push_back(p.position);
        return out;
    };
    auto a = run(), b = run();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// One burst of 500 meets a cap of 100 within a single step, so the limit holds inside a burst too.
TEST(ParticleEmitter, MaxParticles_CapsTheCount) {
    test::TestWorld w;
    auto& e = Emitter(w.Create("fx"), 0, {{0, 500}});
    e.maxParticles = 100;
    e.Play();
    w.Step(kDt);
    EXPECT_EQ(e.ParticleCount(), 100u);
}

} // namespace
