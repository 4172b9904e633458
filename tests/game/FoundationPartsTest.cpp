/*
 * Exercises small gameplay parts in hand-built scenes: the missing-player warning, pool lookup,
 * effects that hide themselves, faction lookup and weighted loot. The base fixture makes templates
 * and pools, and the fixtures for effects and loot build on it. Time moves only through Step and
 * RunFor, and the loot draws that matter are scripted or seeded, so results repeat. Pools must be
 * in the hierarchy before the registry wakes, which is why they are created together inside a
 * BuildScope.
 */
#include "engine/core/Layers.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/ParticleSystem.h"
#include "game/Factions/FactionsManager.h"
#include "game/Loots/AiLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/VFX/AutoCleanVFX.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using namespace Quarn;

namespace {

class FoundationParts : public testing_support::SceneFixture {
protected:
    // The lambda holds its own copy of the name, because the template can be run long after the
    // caller's string is gone.
    const Template& Thing(const std::string& name) {
        return scene().Templates().Add(name, [name](Scene& s) -> GameObject& { return s.CreateObject(name); });
    }
    // The pool's object carries the name that lookups use; the pooled objects are called name +
    // "Thing", so the two can be told apart in the hierarchy.
    ObjectPool& AddPool(GameObject& under, const std::string& name, int capacity = 8) {
        auto& pool = Create(name, &under.transform()).AddComponent<ObjectPool>();
        pool.Configure(Thing(name + "Thing"), capacity);
        return pool;
    }
};

TEST_F(FoundationParts, GameManagerWithoutPlayerWritesTheDebugLine) {
    Create("gm").AddComponent<Manager::GameManager>();
    Step(1);
    // The logged text says that no main player object was assigned.
    EXPECT_EQ(log.Count("没有指定一个玩家主对象！"), 1u);
}

TEST_F(FoundationParts, GameManagerWithPlayerStaysQuiet) {
    auto& player = Create("player");
    auto& gm = Create("gm").AddComponent<Manager::GameManager>();
    // The player is set after AddComponent and still no line is logged, so the check has to run in
    // the first Step and not while the component is being added.
    gm.SetPlayer(&player);
    Step(1);
    EXPECT_EQ(log.Count("没有指定一个玩家主对象！"), 0u);
    EXPECT_EQ(Manager::GameManager::Instance, &gm);
}

TEST_F(FoundationParts, PoolRegistryFindsByExactNameFirstInHierarchyOrder) {
    Manager::PoolManager* registry;
    ObjectPool *first, *second, *hidden;
    {
        // The registry is added before its pools, so it must not wake until the scope closes;
        // otherwise it would collect none of them.
        Scene::BuildScope scope(scene());
        auto& root = Create("PoolManager");
        registry = &root.AddComponent<Manager::PoolManager>();
        first = &AddPool(root, "Blood");
        second = &AddPool(root, "Blood");
        auto& inactive = Create("Inactive", &root.transform());
        inactive.SetActive(false);
        hidden = &AddPool(inactive, "Hidden");
    }
    // Of two pools with one name the first in the hierarchy wins, case counts, and a pool under an
    // inactive parent is left out even though it was not switched off itself.
    EXPECT_EQ(registry->GetPoolgByName("Blood"), first);
    EXPECT_NE(registry->GetPoolgByName("Blood"), second);
    EXPECT_EQ(registry->GetPoolgByName("blood"), nullptr);
    EXPECT_EQ(registry->GetPoolgByName("Hidden"), nullptr);
    (void)hidden;
    // Pools added after the registry woke are not found by name.
    AddPool(registry->gameObject(), "Late");
    EXPECT_EQ(registry->GetPoolgByName("Late"), nullptr);
    // GetBuilding reads this separate table, filled by hand. Key 3 is listed twice and gives the
    // first entry; an unknown key gives null.
    registry->buildingPools = {{Ref<ObjectPool>(first), 3}, {Ref<ObjectPool>(second), 3}};
    EXPECT_EQ(registry->GetBuilding(3), first);
    EXPECT_EQ(registry->GetBuilding(4), nullptr);
}

class Effects : public FoundationParts {
protected:
    // The scope keeps the effect from waking until its particle system is assigned.
    VFX::AutoCleanVFX& MakeEffect() {
        Scene::BuildScope scope(scene());
        auto& go = Create("fx");
        auto& ps = go.AddComponent<ParticleSystem>();
        auto& vfx = go.AddComponent<VFX::AutoCleanVFX>();
        vfx.particleSystem = &ps;
        return vfx;
    }
};

TEST_F(Effects, StartScalesFromTheBaseSizeEachTime) {
    auto& vfx = MakeEffect();
    Step(1);  // first start: base size taken
    vfx.StartVFX(2, -1);
    EXPECT_EQ(vfx.transform().localScale(), (Vector3{2, 2, 2}));
    // 0.5 after 2 must give 0.5 and not 1: the factor applies to the base size, not to the current
    // scale.
    vfx.StartVFX(0.5f, -1);
    EXPECT_EQ(vfx.transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(vfx.particleSystem->isPlaying());
    EXPECT_EQ(vfx.particleSystem->playCount(), 2);
}

TEST_F(Effects, HideDelayZeroHidesOnTheNextFrame) {
    auto& vfx = MakeEffect();
    vfx.StartVFX(1, 0);
    // A delay of zero doesn't hide inside the call itself; the effect stays active until the next
    // Step.
    EXPECT_TRUE(vfx.gameObject().activeSelf());
    Step(1);
    EXPECT_FALSE(vfx.gameObject().activeSelf());
}

TEST_F(Effects, HideDelayMinusOneNeverHides) {
    auto& vfx = MakeEffect();
    vfx.StartVFX(1, -1);
    RunFor(30);
    EXPECT_TRUE(vfx.gameObject().activeSelf());
}

TEST_F(Effects, HidesAfterTheDelayAndTheFirstOfTwoDelaysWins) {
    auto& vfx = MakeEffect();
    vfx.StartVFX(1, 1.0f);
    RunFor(0.5f);
    // The first hide is due at 1.0 s and this call, made at 0.5 s, doesn't cancel it. The checks
    // fall at 0.95 s, still shown, and at 1.05 s, hidden.
    vfx.StartVFX(1, 8.0f);
    RunFor(0.45f);
    EXPECT_TRUE(vfx.gameObject().activeSelf());
    RunFor(0.1f);
    EXPECT_FALSE(vfx.gameObject().activeSelf());
}

TEST_F(Effects, StartingInactiveEffectActivatesIt) {
    auto& vfx = MakeEffect();
    vfx.gameObject().SetActive(false);
    vfx.StartVFX(1, 2);
    EXPECT_TRUE(vfx.gameObject().activeSelf());
    RunFor(2.1f);
    EXPECT_FALSE(vfx.gameObject().activeSelf());
}

// Records are searched in list order, so the second Enemy record, "Other", is never returned. A
// faction without a record gives null, which callers must expect.
TEST_F(FoundationParts, FactionLookupReturnsTheFirstRecordOrNone) {
    auto& fm = Create("fm").AddComponent<Factions::FactionsManager>();
    fm.AllFactions = {{Factions::Factions::Enemy, "Enemy", {1}, {}},
                      {Factions::Factions::Companion, "Companion", {2}, {}},
                      {Factions::Factions::Enemy, "Other", {4}, {}}};
    EXPECT_EQ(fm.GetFaction(Factions::Factions::Enemy)->BelongFaction, "Enemy");
    EXPECT_EQ(fm.GetFaction(Factions::Factions::Companion)->EnmityFaction.value, 2u);
    EXPECT_EQ(fm.GetFaction(Factions::Factions::Player), nullptr);
}

class Loot : public FoundationParts {
protected:
    // The scope closes with the constructor, so the registry knows all three pools before a test
    // body runs. The position is off the origin so that a drop left at zero would show.
    Loot() {
        Scene::BuildScope scope(scene());
        auto& root = Create("PoolManager");
        registry = &root.AddComponent<Manager::PoolManager>();
        for (const char* name : {"A", "B", "C"}) pools.push_back(&AddPool(root, name));
        dropper = &Create("creature").AddComponent<Loots::AiLoot>();
        dropper->transform().SetPosition({3, 0, 4});
    }
    // Active objects per pool, in the order A, B, C.
    std::vector<int> Drops() {
        std::vector<int> counts;
        for (ObjectPool* p : pools) counts.push_back(p->ActiveCount());
        return counts;
    }
    Manager::PoolManager* registry;
    std::vector<ObjectPool*> pools;
    Loots::AiLoot* dropper;
};

// An entry drops when the draw is at most t plus its weight, and t grows by the weight only on a
// miss. Weights 5, 2, 10 with draw 3: A drops (3 <= 5), B misses (3 > 2) and t becomes 2, C drops
// (3 <= 12).
TEST_F(Loot, WeightedWalkCanDropSeveralEntries) {
    struct Case {
        std::vector<int> weights;
        int draw;
        std::vector<int> drops;
    };
    const Case cases[] = {
        {{1, 1}, 0, {1, 1, 0}}, {{1, 1}, 1, {1, 1, 0}},     {{1, 1}, 2, {0, 1, 0}},
        {{5, 2, 10}, 3, {1, 0, 1}}, {{5, 2, 10}, 6, {0, 1, 1}}, {{0}, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Earlier drops are switched off so that the counts belong to this call alone.
        for (ObjectPool* p : pools)
            for (Transform* t : p->transform().children()) t->gameObject().SetActive(false);
        dropper->AiRandoms.clear();
        const char* names[] = {"A", "B", "C"};
        for (size_t i = 0; i < c.weights.size(); ++i) dropper->AiRandoms.push_back({names[i], c.weights[i]});
        Random::Script({static_cast<double>(c.draw)});
        dropper->SpawnLoot();
        EXPECT_EQ(Drops(), c.drops) << "draw " << c.draw;
    }
}

// Unscripted draws over weights 1 and 1: the draw is one of 0, 1, 2, and A drops unless it is 2, so two
// times in three. A draw that stops short of the sum would always drop A; one past it, half the time.
TEST_F(Loot, TheDrawReachesTheSumAndNoFurther) {
    dropper->AiRandoms = {{"A", 1}, {"B", 1}};
    Random::Seed(5);
    int withA = 0;
    const int calls = 6000;
    for (int i = 0; i < calls; ++i) {
        for (ObjectPool* p : pools)
            for (Transform* t : p->transform().children()) t->gameObject().SetActive(false);
        dropper->SpawnLoot();
        withA += Drops()[0];
    }
    // Over 6000 calls the standard error is about 0.006, so 0.03 is wide enough for chance yet far
    // from the wrong answers, 1 and 1/2.
    EXPECT_NEAR(static_cast<double>(withA) / calls, 2.0 / 3, 0.03);
}

TEST_F(Loot, DropsAtTheCreatureUnderThePoolAndSkipsMissingPools) {
    dropper->AiRandoms = {{"Nope", 3}, {"B", 3}};
    Random::Script({1});
    dropper->SpawnLoot();  // "Nope" is hit but has no pool; t stays 0, so B drops too
    ASSERT_EQ(Drops(), (std::vector<int>{0, 1, 0}));
    Transform* drop = pools[1]->transform().GetChild(0);
    EXPECT_EQ(drop->parent(), &pools[1]->transform());
    EXPECT_NEAR(drop->position().x, 3, 1e-5f);
    EXPECT_NEAR(drop->position().z, 4, 1e-5f);
}

TEST_F(Loot, EmptyTableDropsNothingAndDrawsFromZeroToSumInclusive) {
    dropper->AiRandoms = {};
    dropper->SpawnLoot();
    EXPECT_EQ(Drops(), (std::vector<int>{0, 0, 0}));
    dropper->AiRandoms = {{"A", 2}};
    bool sawTop = false;
    // This loop tests Random::Range itself: with a weight sum of 2, an upper argument of sum + 1
    // has to be able to give the sum.
    for (int i = 0; i < 200; ++i) {
        Random::Seed(static_cast<uint64_t>(i));
        int r = Random::Range(0, 3);
        sawTop |= r == 2;
    }
    EXPECT_TRUE(sawTop);
    // SpawnLoot must stay reachable by its name as a string. With one entry of weight 2 no draw
    // from 0 to 2 can miss, so A drops without a script.
    EXPECT_TRUE(dropper->gameObject().SendMessage("SpawnLoot"));
    EXPECT_EQ(Drops()[0], 1);
}

} // namespace
