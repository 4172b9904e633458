/*
 * Checks how an object pool hands out copies of a template: prewarming, reuse, growth up to a
 * capacity and recycling of the oldest copy once that is reached. The fixture registers a template
 * whose copies count their Awake calls, and a test calls Configure before it spawns, except the
 * one showing that an unconfigured pool returns null. An inactive copy can be reused whether or
 * not it was handed back.
 */
#include "engine/pool/ObjectPool.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

struct Wakes : Component {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class Pools : public testing_support::SceneFixture {
protected:
    Pools() {
        // The count is static and survives from test to test, so it starts again here.
        Wakes::awakes = 0;
        source = &scene().Templates().Add("thing", [](Scene& s) -> GameObject& {
            auto& go = s.CreateObject("thing");
            go.AddComponent<Wakes>();
            return go;
        });
        pool = &Create("Things").AddComponent<ObjectPool>();
    }
    GameObject* Spawn(Vector3 at = {}) { return pool->Spawn(at, Quaternion::Identity(), &pool->transform()); }

    const Template* source;
    ObjectPool* pool;
};

TEST_F(Pools, SpawnPlacesAnActiveCopyUnderTheParent) {
    pool->Configure(*source, 4);
    auto& parent = Create("parent");
    parent.transform().SetPosition({100, 0, 0});
    GameObject* a = pool->Spawn({1, 2, 3}, Quaternion::Euler(0, 90, 0), &parent.transform());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().parent(), &parent.transform());
    // The parent stands at x = 100, so x = 1 shows that Spawn takes a world position.
    EXPECT_NEAR(a->transform().position().x, 1, 1e-5f);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(Pools, PrewarmedCopiesWakeOnlyWhenFirstSpawned) {
    pool->Configure(*source, 4, 3);
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_EQ(Wakes::awakes, 0);
    Spawn();
    EXPECT_EQ(Wakes::awakes, 1);
    EXPECT_EQ(pool->Count(), 3);
}

TEST_F(Pools, ReusesCopiesThatDeactivatedThemselves) {
    pool->Configure(*source, 4);
    GameObject* a = Spawn();
    GameObject* b = Spawn();
    a->SetActive(false);  // not handed back, just switched off
    EXPECT_EQ(Spawn(), a);
    EXPECT_EQ(pool->Count(), 2);
    pool->Despawn(*b);
    EXPECT_EQ(Spawn(), b);
}

TEST_F(Pools, CreatesUpToCapacityThenRecyclesTheOldest) {
    pool->Configure(*source, 3);
    GameObject* a = Spawn();
    GameObject* b = Spawn();
    GameObject* c = Spawn();
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_EQ(Spawn({5, 0, 0}), a);  // a was spawned longest ago
    EXPECT_TRUE(a->activeSelf());
    EXPECT_NEAR(a->transform().position().x, 5, 1e-5f);
    // Respawning a made it the newest copy, so b and c come next, then a again.
    EXPECT_EQ(Spawn(), b);
    EXPECT_EQ(Spawn(), c);
    EXPECT_EQ(Spawn(), a);
    EXPECT_EQ(pool->Count(), 3);
}

TEST_F(Pools, RecycledCopiesAreToldTheyLeftAndCame) {
    struct Counts : Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    const Template& t = scene().Templates().Add("counted", [](Scene& s) -> GameObject& {
        auto& go = s.CreateObject("counted");
        go.AddComponent<Counts>();
        return go;
    });
    pool->Configure(t, 1);
    GameObject* a = Spawn();
    Spawn();
    auto* c = a->GetComponent<Counts>();
    // With a capacity of 1 the second Spawn recycles the live copy: enabled, disabled, enabled
    // again.
    EXPECT_EQ(c->enables, 2);
    EXPECT_EQ(c->disables, 1);
}

TEST_F(Pools, DestroyedCopiesAreForgotten) {
    pool->Configure(*source, 2);
    GameObject* a = Spawn();
    Spawn();
    Destroy(*a);
    // The pool is read after a step, by which time the destruction has taken effect and left room
    // for a new copy.
    Step(1);
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_NE(Spawn(), nullptr);
    EXPECT_EQ(pool->Count(), 2);
}

TEST_F(Pools, NoTemplateSpawnsNothing) { EXPECT_EQ(Spawn(), nullptr); }

} // namespace
