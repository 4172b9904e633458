/*
 * Fires single bullets through small built scenes and checks what a hit leaves behind, then checks
 * how a damageable prop loses health and dies. The bullet fixture sets up what a hit looks up: a
 * table of surface tags, one pool per impact effect and a sound bank. A shot runs from Shoot
 * through stepped frames until the bullet switches itself off, and the results are read from the
 * pools' active counts, the recorded sounds and the bullet's own fields. The managers are reached
 * through static instances, so their objects must exist before a bullet hits anything. The prop
 * tests at the end need none of this and use a bare scene.
 */
#include "game/Projectile/Bullet.h"
#include "engine/audio/AudioManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/Destructible.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Manager/TagLayerManager.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

using namespace engine;
using Quarn::Ai::Destructible;
using Quarn::Manager::GameManager;
using Quarn::Manager::PoolManager;
using Quarn::Manager::TagLayerManager;
using Quarn::Projectile::Bullet;

namespace {

// Used both to create the pools and to count active effects, so a pool added elsewhere but not
// here would escape the count.
const char* const kPools[] = {"WoodImpact",  "DirtImpact", "ConcreteImpact", "BrickImpact",
                              "MetalImpact", "RockImpact", "BloodImpact",    "GlassImpact"};

// All six groups share one short noise clip, because the tests compare the name of the group
// played and not the sound. The names must match those that MakeBullet gives the bullet.
std::shared_ptr<const SoundBank> ImpactBank() {
    auto bank = std::make_shared<SoundBank>();
    const char* text = R"({
        "clips": { "tick": { "length": 0.1, "parts": [ { "wave": "noise" } ] } },
        "groups": { "ConcreteHit": { "variations": [ "tick" ] }, "WoodHit": { "variations": [ "tick" ] },
                    "DirtHit": { "variations": [ "tick" ] }, "MetalHit": { "variations": [ "tick" ] },
                    "RockHit": { "variations": [ "tick" ] }, "BodyHit": { "variations": [ "tick" ] } } })";
    bank->Load(JsonNode(nlohmann::json::parse(text), "impact-bank.json"));
    return bank;
}

class BulletTest : public testing_support::SceneFixture {
protected:
    // The fixture keeps its own hold on the backend after handing it to the audio service, so that
    // tests can read and clear the recorded plays.
    std::shared_ptr<NullAudioBackend> audio = std::make_shared<NullAudioBackend>();
    TagLayerManager* tags = nullptr;

    BulletTest() {
        scene().Service<AudioManager>().SetBackend(audio);
        scene().Service<AudioManager>().SetBank(ImpactBank());

        GameObject& manager = Create("GameManager");
        tags = &manager.AddComponent<TagLayerManager>();
        tags->WoodTag = "Wood";
        tags->DirtTag = "Dirt";
        tags->ConcreteTag = "Concrete";
        tags->BrickTag = "Brick";
        tags->MetalTag = "Metal";
        tags->RockTag = "Rock";
        tags->BloodTag = "Blood";
        tags->WaterTag = "Water";
        tags->GrassTag = "Grass";
        // Bullets find the surface tags through the game manager, so the table has to be linked
        // here as well as created.
        manager.AddComponent<GameManager>().tagLayerManager = tags;

        // A bare object is enough as an effect, since the tests look only at where it is spawned
        // and which way it faces.
        const Template& impact = scene().Templates().Add(
            "Impact", [](Scene& s) -> GameObject& { return s.CreateObject("impact"); });
        GameObject& pools = Create("PoolManager");
        for (const char* name : kPools)
            Create(name, &pools.transform()).AddComponent<ObjectPool>().Configure(impact, 4);
        // Added last, when the eight pools are already its children and configured.
        pools.AddComponent<PoolManager>();
    }

    // A bullet at the origin facing +Z.
    Bullet& MakeBullet() {
        GameObject& go = Create("Bullet");
        go.AddComponent<Rigidbody>().isKinematic = true;
        Bullet& b = go.AddComponent<Bullet>();
        // At 60 frames a second a speed of 40 covers about 0.67 per frame, less than the check
        // distance of 1, so successive checks overlap and leave no gap for a wall to slip through.
        b.BulletSpeed = 40;
        b._CheckDistance = 1;
        b.Volume = 0.5f;
        b.ConcreteImpactSound = "ConcreteHit";
        b.WoodImpactSound = "WoodHit";
        b.DirtImpactSound = "DirtHit";
        b.MetalImpactSound = "MetalHit";
        b.RockImpactSound = "RockHit";
        b.BodyImpactSound = "BodyHit";
        return b;
    }
    // The box is 1 deep and centred on z, so its near face lies at z - 0.5: a wall at 5 is struck
    // at 4.5.
    BoxCollider& Wall(const std::string& tag, float z = 5, int layer = 0) {
        GameObject& go = Create("wall");
        go.SetTag(tag);
        go.SetLayer(layer);
        go.transform().SetPosition({0, 0, z});
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({4, 4, 1});
        return box;
    }
    // Looks the pool up through the manager's static instance, so it cannot be used once a test
    // has destroyed the PoolManager.
    ObjectPool& Pool(const char* name) { return *PoolManager::Instace->GetPoolgByName(name); }
    int ActiveImpacts() {
        int n = 0;
        for (const char* name : kPools)
            n += Pool(name).ActiveCount();
        return n;
    }
    // Fires and runs until the bullet switches off (at most 4 s).
    void FireAndWait(Bullet& b, float damage = 10, LayerMask mask = LayerMask::All()) {
        b.Shoot(damage, mask);
        // 240 frames at 60 a second make 4 seconds, longer than a bullet's life of 3, so a bullet
        // that hits nothing also ends inside the loop.
        for (int i = 0; i < 240 && b.gameObject().activeSelf(); ++i)
            Step();
    }
};

struct TagCase {
    const char* tag;
    const char* pool;  // null: no effect
    const char* sound; // null: no sound
};

TEST_F(BulletTest, SurfaceTagPicksTheImpactAndSound) {
    // Brick has an effect of its own but shares the rock sound. Grass is in the tag table and
    // Untagged is not, yet both give neither effect nor sound.
    const TagCase cases[] = {
        {"Concrete", "ConcreteImpact", "ConcreteHit"},
        {"Brick", "BrickImpact", "RockHit"},
        {"Dirt", "DirtImpact", "DirtHit"},
        {"Metal", "MetalImpact", "MetalHit"},
        {"Rock", "RockImpact", "RockHit"},
        {"Wood", "WoodImpact", "WoodHit"},
        {"Blood", "BloodImpact", "BodyHit"},
        {"Grass", nullptr, nullptr},
        {"Untagged", nullptr, nullptr},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // The backend is shared by all the cases, so plays left from the previous one would spoil
        // the count.
        audio->Clear();
        BoxCollider& wall = Wall(c.tag);
        Bullet& bullet = MakeBullet();
        FireAndWait(bullet);
        EXPECT_FALSE(bullet.gameObject().activeSelf());
        EXPECT_FALSE(bullet.CanCheck);
        EXPECT_TRUE(bullet.GetComponent<Rigidbody>()->isKinematic);
        EXPECT_EQ(bullet.raycastHit.collider.Get(), &wall);
        if (c.pool) {
            // The total over all pools comes first: together with the next check it proves that
            // the right effect appeared and no other did.
            ASSERT_EQ(ActiveImpacts(), 1);
            ObjectPool& pool = Pool(c.pool);
            ASSERT_EQ(pool.ActiveCount(), 1);
            Transform* effect = pool.transform().GetChild(0);
            ASSERT_NE(effect, nullptr);
            EXPECT_NEAR(effect->position().z, 4.5f, 1e-4f); // the wall's face
            EXPECT_NEAR(effect->forward().z, -1, 1e-4f);    // looking along the hit normal
            ASSERT_EQ(audio->Plays().size(), 1u);
            EXPECT_EQ(audio->Plays()[0].voice.group, c.sound);
            EXPECT_FLOAT_EQ(audio->Plays()[0].voice.volume, 0.5f);
            // Returned to its pool so that the next case starts with no active effects.
            pool.Despawn(effect->gameObject());
        } else {
            EXPECT_EQ(ActiveImpacts(), 0);
            EXPECT_TRUE(audio->Plays().empty());
        }
        scene().Destroy(wall.gameObject());
        scene().Destroy(bullet.gameObject());
        // A frame runs after the two are destroyed, so the old wall is gone before the next case
        // puts its own in the same place.
        Step();
    }
}

TEST_F(BulletTest, TagsAreTestedInTableOrder) {
    // One tag name shared by the brick and rock entries: brick comes first.
    tags->BrickTag = "Stone";
    tags->RockTag = "Stone";
    Wall("Stone");
    FireAndWait(MakeBullet());
    EXPECT_EQ(Pool("BrickImpact").ActiveCount(), 1);
    EXPECT_EQ(Pool("RockImpact").ActiveCount(), 0);
}

TEST_F(BulletTest, EmptyTableEntryMatchesNothing) {
    // A cleared entry has to count as no entry at all, giving neither effect nor sound.
    tags->MetalTag.clear();
    Wall("");
    FireAndWait(MakeBullet());
    EXPECT_EQ(ActiveImpacts(), 0);
    EXPECT_TRUE(audio->Plays().empty());
}

TEST_F(BulletTest, ADestructibleTakesTheDamageAndShowsWhatItIsMadeOf) {
    BoxCollider& wall = Wall("Concrete"); // a concrete prop: the concrete impact, the damage as ever
    auto& target = wall.gameObject().AddComponent<Destructible>();
    Bullet& bullet = MakeBullet();
    FireAndWait(bullet, 12);
    // A new prop starts with 50 health, so a hit of 12 leaves 38.
    EXPECT_FLOAT_EQ(target.CurHealth, 38);
    EXPECT_FALSE(target.isDead);
    EXPECT_EQ(Pool("ConcreteImpact").ActiveCount(), 1);
    EXPECT_EQ(Pool("BloodImpact").ActiveCount(), 0);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].voice.group, "ConcreteHit");
    EXPECT_FALSE(bullet.gameObject().activeSelf());
}

TEST_F(BulletTest, ADestructibleOfNoKnownSurfaceBleeds) {
    BoxCollider& wall = Wall("Untagged");
    // An untagged wall gives no effect when it is plain scenery. Being destructible is what turns
    // the same tag into the blood impact and body sound.
    auto& target = wall.gameObject().AddComponent<Destructible>();
    Bullet& bullet = MakeBullet();
    FireAndWait(bullet, 12);
    EXPECT_FLOAT_EQ(target.CurHealth, 38);
    EXPECT_EQ(Pool("BloodImpact").ActiveCount(), 1);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].voice.group, "BodyHit");
}

TEST_F(BulletTest, FliesAtItsSpeedAndSwitchesOffThreeSecondsAfterLaunch) {
    Bullet& bullet = MakeBullet();
    bullet.Shoot(10, LayerMask::All());
    EXPECT_FALSE(bullet.GetComponent<Rigidbody>()->isKinematic);
    RunFor(0.5f);
    // 40 a second for half a second is 20. The tolerance of 1 allows for about one frame of travel
    // either way.
    EXPECT_NEAR(bullet.transform().position().z, 20, 1.0f);
    RunFor(2.4f);
    EXPECT_TRUE(bullet.gameObject().activeSelf());
    EXPECT_TRUE(bullet.CanCheck);
    // The two checks bracket the limit: still flying at 0.5 + 2.4 = 2.9 seconds, switched off by
    // 3.1.
    RunFor(0.2f);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    EXPECT_FALSE(bullet.CanCheck);
    EXPECT_TRUE(bullet.GetComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(audio->Plays().empty());
}

TEST_F(BulletTest, ShotAgainWhileFlyingGetsAFreshLife) {
    Bullet& bullet = MakeBullet();
    bullet.Shoot(10, LayerMask::All());
    RunFor(2.0f);
    bullet.transform().SetPosition(Vector3::Zero());
    bullet.Shoot(10, LayerMask::All());
    // This is 4 seconds after the first launch but 2 after the second. A timer left over from the
    // first shot would have switched the bullet off by now.
    RunFor(2.0f);
    EXPECT_TRUE(bullet.gameObject().activeSelf());
    RunFor(1.1f);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
}

TEST_F(BulletTest, RayIgnoresOtherLayersAndTriggerVolumes) {
    // The nearest wall is on a layer outside the mask and the next is on the right layer but a
    // trigger, so the bullet has to pass both to reach the wood at 15.
    const int walls = 8, ghosts = 9;
    Wall("Concrete", 5, ghosts);
    Wall("Metal", 10, walls).SetIsTrigger(true);
    BoxCollider& far = Wall("Wood", 15, walls);
    Bullet& bullet = MakeBullet();
    FireAndWait(bullet, 10, LayerMask::Of(walls));
    EXPECT_EQ(bullet.raycastHit.collider.Get(), &far);
    EXPECT_EQ(Pool("WoodImpact").ActiveCount(), 1);
    EXPECT_EQ(ActiveImpacts(), 1);
}

TEST_F(BulletTest, RayStartsAtRayPointAlongTheBulletsForward) {
    Wall("Concrete", 5);
    BoxCollider& side = Wall("Metal", 0);
    // The metal wall is moved to the side and resized, putting its near face at x = 5 - 0.5 = 4.5.
    // The concrete wall stays ahead on +Z and would be hit if the bullet's rotation were ignored.
    side.transform().SetPosition({5, 0, 0});
    side.SetSize({1, 4, 4});
    Bullet& bullet = MakeBullet();
    bullet.transform().SetEulerAngles({0, 90, 0}); // now facing +X
    GameObject& muzzle = Create("RayPoint", &bullet.transform());
    muzzle.transform().SetLocalPosition({0, 0, 0.5f});
    bullet.RayPoint = &muzzle.transform();
    FireAndWait(bullet);
    EXPECT_EQ(bullet.raycastHit.collider.Get(), &side);
    EXPECT_NEAR(bullet.raycastHit.point.x, 4.5f, 1e-4f);
    EXPECT_EQ(Pool("MetalImpact").ActiveCount(), 1);
}

TEST_F(BulletTest, MissingPoolOrTableLeavesOnlyTheSwitchOff) {
    // The pools are children of this object and go with it, so the hit below finds no effect to
    // spawn.
    scene().Destroy(*scene().Find("PoolManager"));
    Step();
    Wall("Concrete");
    Bullet& bullet = MakeBullet();
    FireAndWait(bullet);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    ASSERT_EQ(audio->Plays().size(), 1u); // the sound needs no pool
    // The surface tags go away with their manager; the game manager's reference goes with them.
    scene().Destroy(*tags);
    Step();
    // The game manager's reference reads as null once the component is destroyed, instead of
    // pointing at a dead object.
    EXPECT_EQ(GameManager::Instance->tagLayerManager.Get(), nullptr);
    audio->Clear();
    // The first shot left the bullet switched off at the wall, so it has to be moved back and
    // switched on before it can be fired again.
    bullet.transform().SetPosition(Vector3::Zero());
    bullet.gameObject().SetActive(true);
    FireAndWait(bullet);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    EXPECT_TRUE(audio->Plays().empty());
}

class DestructibleTest : public testing_support::SceneFixture {};

// The third case heals: 50 + 80 would be 130 and stops at 100. The second takes 30 from 10 and
// stops at 0, not -20.
TEST_F(DestructibleTest, HealthIsClampedAndDeathIsFinal) {
    struct Case {
        float health, damage, expected;
        bool dead;
    } cases[] = {
        {50, 10, 40, false},
        {10, 30, 0, true},
        {50, -80, 100, false}, // healing stops at MaxHealth
        {50, 50, 0, true},
    };
    for (const Case& c : cases) {
        auto& d = Create("crate").AddComponent<Destructible>();
        d.CurHealth = c.health;
        Step();
        d.BeAttack(c.damage);
        EXPECT_FLOAT_EQ(d.CurHealth, c.expected) << c.health << " - " << c.damage;
        EXPECT_EQ(d.isDead, c.dead);
        if (c.dead) {
            // Neither healing nor more damage may change a dead prop, so its health stays at 0 and
            // it cannot come back to life.
            d.BeAttack(-100);
            d.BeAttack(5);
            EXPECT_FLOAT_EQ(d.CurHealth, 0);
            EXPECT_TRUE(d.isDead);
        }
    }
}

TEST_F(DestructibleTest, PlacedWithNoHealthIsDeadFromTheStart) {
    auto& d = Create("crate").AddComponent<Destructible>();
    d.CurHealth = 0;
    EXPECT_FALSE(d.isDead);
    // Death at zero health is found when the prop first runs, not when the field is set, which is
    // why the flag is still false just before this.
    Step();
    EXPECT_TRUE(d.isDead);
    auto& alive = Create("crate").AddComponent<Destructible>();
    Step();
    EXPECT_FALSE(alive.isDead);
    EXPECT_FLOAT_EQ(alive.CurHealth, 50);
    EXPECT_FLOAT_EQ(alive.MaxHealth, 100);
}

TEST_F(DestructibleTest, DamageThatIsNotANumberChangesNothing) {
    auto& d = Create("crate").AddComponent<Destructible>();
    Step();
    // Taking NaN off the health would make it NaN, and comparing that with zero is false, so the
    // prop could not die afterwards. The hit of 60 then shows that it still can.
    d.BeAttack(NAN);
    EXPECT_FLOAT_EQ(d.CurHealth, 50);
    d.BeAttack(60);
    EXPECT_TRUE(d.isDead);
}

} // namespace
