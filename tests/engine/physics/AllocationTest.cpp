// Counts this test program's heap allocations, and Bullet's through its allocation hook, so that
// steady physics steps can be shown to allocate nothing in either once a world is warm.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "support/CountingAllocatorDefinitions.h"
#include "support/TestWorld.h"

using namespace hs;

namespace {

std::atomic<long> g_bulletAllocations{0};

void* CountedBulletAlloc(size_t n) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

class Contacts : public Component {
public:
    int* count = nullptr;
    void OnTriggerContact(Collider&) override { ++*count; }
};

// A runner on a body and a walking trigger go through what a level's play does to the
// physics: moving, stopping and starting again, running into and out of triggers beside a
// solid wall, and the runner switched off and on.
struct Play {
    test::TestWorld w;
    int contacts = 0;
    SceneObject* runner = nullptr;
    SceneObject* walker = nullptr;

    Play() {
        for (int i = 0; i < 3; ++i) {
            auto& gate = w.Create("Gate");
            gate.GetTransform().SetPosition({static_cast<float>(i) * 4, 0, 0});
            gate.AddComponent<BoxCollider>().isTrigger = true;
            gate.AddComponent<Contacts>().count = &contacts;
        }
        auto& wall = w.Create("Wall");
        wall.GetTransform().SetPosition({4, 0, 4});
        wall.AddComponent<BoxCollider>().size = {20, 2, 1};

        runner = &w.Create("Runner");
        auto& rb = runner->AddComponent<RigidBody>();
        rb.useGravity = false;
        rb.freezeRotation = true;
        runner->AddComponent<CapsuleCollider>();
        runner->AddComponent<Contacts>().count = &contacts;

        walker = &w.Create("Walker");
        walker->AddComponent<BoxCollider>().isTrigger = true;
        walker->AddComponent<Contacts>().count = &contacts;
    }

    void Round() {
        for (int i = 0; i <= 12; ++i) {
            runner->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
            walker->GetTransform().SetPosition({static_cast<float>(i) - 2, 0, 0});  // two steps behind
            w.Step(0.02f);
        }
        w.Step(0.02f, 5);  // both stand still
        runner->SetActive(false);
        w.Step(0.02f, 3);
        runner->GetTransform().SetPosition({0, 0, 0});
        walker->GetTransform().SetPosition({-2, 0, 0});
        runner->SetActive(true);
        w.Step(0.02f, 5);
    }
};

TEST(PhysicsAllocations, WarmSteps_AllocateNothing_InTheEngineOrInBullet) {
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    {
        Play play;
        play.Round();  // the world reaches its working size
        int before = play.contacts;
        long engine = static_cast<long>(hs::test::AllocationCount());
        long bullet = g_bulletAllocations.load();
        play.Round();
        play.Round();
        EXPECT_EQ(static_cast<long>(hs::test::AllocationCount()) - engine, 0);
        EXPECT_EQ(g_bulletAllocations.load() - bullet, 0);
        EXPECT_GE(play.contacts - before, 24);  // both really did go through the triggers
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

} // namespace
