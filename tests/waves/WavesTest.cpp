/*
 * Checks creature spawning on two levels: the spawner alone, then a whole schedule built from
 * JSON. The first fixture makes ground, navigation mesh, pools, player and spawner; its tests set
 * the spawner's fields, call its methods and look at the recorded creatures. The second hands a
 * document to BuildWaves, lets game time run, and follows the WaveDirector through warnings,
 * waves, deaths and rescue. Scripted random draws fix the spots where a test needs them.
 * Projectile pools and player components are added before BuildWaves reads the document.
 */
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPool.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Spawn/LevelWaves.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <list>

using namespace engine;
using Quarn::Ai::QAIBase;
using Quarn::Spawn::SpawnManager;
using Quarn::Spawn::WaveDirector;

namespace {

// Layer numbers; the fixture gives them the names that the JSON documents use in their masks.
constexpr int kGround = 12, kObstacle = 13, kEnemy = 9;

// Flat ground 80 m across with its navigation mesh, a player at the centre and two creature pools.
class WavesTest : public testing_support::SceneFixture {
protected:
    Quarn::Manager::GameManager* game = nullptr;
    Quarn::Manager::PoolManager* pools = nullptr;
    GameObject* player = nullptr;
    SpawnManager* spawner = nullptr;
    std::vector<std::pair<std::string, GameObject*>> spawned;

    // The order matters: layers are named before content refers to them, templates are added
    // before the pools are configured from them, and the ground exists before the navigation mesh
    // is built over it.
    WavesTest() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Layers::ResetToDefaults();
        Layers::SetName(kEnemy, "Enemy");
        Layers::SetName(kGround, "Ground");
        Layers::SetName(kObstacle, "Obstacle");
        Layers::SetName(8, "Player");
        Layers::SetName(15, "Pickup");
        for (const char* kind : {"A", "B"})
            scene().Templates().Add(kind, [kind](Scene& s) -> GameObject& {
                GameObject& go = s.CreateObject(kind);
                go.SetLayer(kEnemy);
                go.AddComponent<SphereCollider>().SetRadius(0.3f);
                go.AddComponent<QAIBase>();
                return go;
            });
        scene().Templates().Add("Thing", [](Scene& s) -> GameObject& { return s.CreateObject("Thing"); });

        Scene::BuildScope scope(scene());
        GameObject& ground = Create("Ground");
        ground.SetLayer(kGround);
        // The box is 1 high, so a centre at -0.5 puts the surface at y = 0, the height at which
        // creatures are expected. Its 80 units span -40 to 40, the same square as the navigation
        // area below.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({80, 1, 80});
        NavBuildInput input;
        input.areaMin = {-40, -40};
        input.areaMax = {40, 40};
        scene().Service<NavWorld>().Build(input);

        GameObject& managers = Create("GameManager");
        game = &managers.AddComponent<Quarn::Manager::GameManager>();
        managers.AddComponent<Quarn::Ui::ToolTipsUI>();
        GameObject& poolRoot = Create("PoolManager");
        for (const char* kind : {"A", "B", "Thing"})
            Create(kind, &poolRoot.transform())
                .AddComponent<ObjectPool>()
                .Configure(*scene().Templates().Find(kind), 200);
        pools = &poolRoot.AddComponent<Quarn::Manager::PoolManager>();

        player = &Create("Player");
        player->SetTag("Player");
        game->Player = player;

        GameObject& waves = Create("Waves");
        spawner = &waves.AddComponent<SpawnManager>();
        spawner->GroundMask = LayerMask::Of(kGround);
        // Enemies are in the mask, so a creature already standing on a spot blocks it for the next
        // one.
        spawner->CheckSpawnLayer = LayerMask::Of(kObstacle) | LayerMask::Of(kEnemy);
        spawner->CheckSpawnRadius = 0.2f;
        // Level 0 is two A and one B, level 1 is forty A; 2 is therefore the first level that does
        // not exist.
        spawner->spawnSteps = {{{{"A", 2}, {"B", 1}}}, {{{"A", 40}}}};
        spawner->SpawnedEvent.AddListener(
            [this](GameObject& go, const std::string& pool) { spawned.emplace_back(pool, &go); });
    }

    // Keeps the parsed documents alive for the whole test. A list does not move its elements as it
    // grows, so a reference to an earlier document stays valid when another is added.
    std::list<nlohmann::json> documents;
    JsonNode Json(const std::string& text) {
        return JsonNode(documents.emplace_back(nlohmann::json::parse(text)), "waves.json");
    }
};

TEST_F(WavesTest, OffsetsInsideTheInnerBoundArePushedOut) {
    // A draw closer to zero than the inner bound is moved outward by that bound, keeping its sign:
    // 5 becomes 15 and 9.5 becomes 19.5. Draws on or beyond the bound pass through, as -10 does.
    // An exact 0 has no sign to follow and stays 0.
    const struct {
        Vector2 radius;
        double draw;
        float offset;
    } cases[] = {
        {{10, 30}, -5, -15},   {{10, 30}, 5, 15},     {{10, 30}, 0, 0},
        {{10, 30}, -10, -10},  {{10, 30}, 25, 25},    {{10, 30}, -30, -30},
        {{10, 30}, 9.5, 19.5}, {{0, 30}, 0.25, 0.25}, {{0, 30}, -29, -29},
    };
    for (const auto& c : cases) {
        Random::Script({c.draw});
        EXPECT_FLOAT_EQ(spawner->RandomClampRadius(c.radius), c.offset) << c.draw;
    }
}

TEST_F(WavesTest, AWaveSpawnsItsEntriesInOrderWithinOneFrame) {
    Step();
    spawner->Spawn(0);
    Step();
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_EQ(spawned[0].first, "A");
    EXPECT_EQ(spawned[1].first, "A");
    EXPECT_EQ(spawned[2].first, "B");
    for (const auto& [kind, go] : spawned) {
        auto* ai = go->GetComponent<QAIBase>();
        EXPECT_EQ(ai->FinalTarget.Get(), player);
        EXPECT_EQ(ai->aIMission, Quarn::Ai::AIMission::AttackToTarget);
        EXPECT_NEAR(go->transform().position().y, 0, 0.01f);
    }
}

TEST_F(WavesTest, CreaturesLandBetweenTheBoundsAlongEachAxis) {
    spawner->SpawnRadius = {10, 30};
    player->transform().SetPosition({3, 0, -2});
    Step();
    spawner->Spawn(1);
    // A spot already taken is refused and tried again on a later frame, so forty creatures get two
    // seconds to find room.
    RunFor(2);
    ASSERT_EQ(spawned.size(), 40u);
    for (const auto& [kind, go] : spawned) {
        const Vector3 p = go->transform().position();
        // Offsets from the player at (3, -2). The bounds hold for each axis and not for the
        // distance: 30 on both axes is about 42 away. An offset of 0 is skipped because
        // RandomClampRadius does not push it out.
        for (float d : {p.x - 3, p.z + 2}) {
            if (d == 0) continue;
            EXPECT_GE(std::fabs(d), 10 - 1e-3f);
            EXPECT_LE(std::fabs(d), 30 + 1e-3f);
        }
    }
}

TEST_F(WavesTest, SpotTestRefusesBlockersAndPlacesFarFromTheMesh) {
    GameObject& rock = Create("Rock");
    rock.SetLayer(kObstacle);
    rock.transform().SetPosition({5, 0, 5});
    rock.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    // A trigger volume on a blocking layer blocks as well: any collider on the mask does.
    GameObject& zone = Create("Zone");
    zone.SetLayer(kObstacle);
    zone.transform().SetPosition({-5, 0, 5});
    auto& volume = zone.AddComponent<SphereCollider>();
    volume.SetRadius(1);
    volume.SetIsTrigger(true);
    Step();
    // True needs both a place near the mesh and no collider of the mask within the radius.
    EXPECT_TRUE(spawner->CheckCanSpawn({-5, 0, -5}, 0.5f, spawner->CheckSpawnLayer));
    EXPECT_FALSE(spawner->CheckCanSpawn({5, 0, 5}, 0.5f, spawner->CheckSpawnLayer));
    EXPECT_FALSE(spawner->CheckCanSpawn({-5, 0, 5}, 0.5f, spawner->CheckSpawnLayer));
    // The rock stands here, but this mask names enemies alone. The mesh was built before the rock
    // was added, so it still covers the spot.
    EXPECT_TRUE(spawner->CheckCanSpawn({5, 0, 5}, 0.5f, LayerMask::Of(kEnemy)));
    // 20 units beyond the edge of the mesh at 40, then 500 above it: nothing blocks either place,
    // they are simply too far from the mesh.
    EXPECT_FALSE(spawner->CheckCanSpawn({60, 0, 0}, 0.5f, spawner->CheckSpawnLayer));
    EXPECT_FALSE(spawner->CheckCanSpawn({0, 500, 0}, 0.5f, spawner->CheckSpawnLayer));
}

TEST_F(WavesTest, GroundSnapDropsOntoTheGroundOrLeavesThePoint) {
    Step();
    // Looks down from 500 and finds the surface at 0. At x = 90 there is no ground below, and with
    // the distance cut to 100 the search ends at y = 400; both times the height comes back
    // unchanged.
    EXPECT_NEAR(spawner->GetGroundY({4, 500, 4}).y, 0, 1e-4f);
    EXPECT_EQ(spawner->GetGroundY({90, 500, 0}).y, 500);
    spawner->CheckSpawnDistance = 100;
    EXPECT_EQ(spawner->GetGroundY({4, 500, 4}).y, 500);
}

TEST_F(WavesTest, SpawningOffDoesNothingAndAnUnknownLevelNeither) {
    Step();
    spawner->OpenEnemySpawn = false;
    spawner->Spawn(0);
    Step(5);
    EXPECT_TRUE(spawned.empty());
    spawner->OpenEnemySpawn = true;
    // One past the last level and one before the first.
    spawner->Spawn(2);
    spawner->Spawn(-1);
    Step(5);
    EXPECT_TRUE(spawned.empty());
}

TEST_F(WavesTest, StopSpawnEndsAWaveStillSearchingForSpots) {
    // An inner bound of 0 uses the draws as they are, and an outer one of 60 lets them reach past
    // the mesh, which ends at 40.
    spawner->SpawnRadius = {0, 60};
    Step();
    // The first spot is free; the second lies off the mesh and is searched again next frame.
    Random::Script({1, 1, 59.9, 59.9});
    spawner->Spawn(0);
    // Spawn runs at once up to the first refused spot: the pair (1, 1) gives a creature, while
    // (59.9, 59.9) makes the wave wait for the next frame. StopSpawn has to cancel that wait.
    EXPECT_EQ(spawned.size(), 1u);
    spawner->StopSpawn();
    Step(30);
    EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(WavesTest, RejectedSpotIsRetriedOnTheNextFrame) {
    spawner->SpawnRadius = {0, 60};
    Step();
    Random::Script({59.9, 59.9, 2, 2});
    spawner->Spawn(0);
    EXPECT_TRUE(spawned.empty());
    Step();
    ASSERT_GE(spawned.size(), 1u);
    // The player is at the origin, so the second pair of draws, (2, 2), is the position itself.
    EXPECT_NEAR(spawned[0].second->transform().position().x, 2, 1e-3f);
}

TEST_F(WavesTest, MapObjectsAreScatteredAtStartEvenWithWavesOff) {
    GameObject& scatter = Create("Scatter");
    auto& s = scatter.AddComponent<SpawnManager>();
    // Turns off the waves only. Scattering happens at start, so the fields below have to be set
    // before the first frame.
    s.OpenEnemySpawn = false;
    s.GroundMask = LayerMask::Of(kGround);
    s.MapItemObjectPoolName = "Thing";
    s.MapSpawnCenter = &player->transform();
    s.MapSpawnRadius = 20;
    s.MapSpawnAmount = 12;
    s.MapSpawnCheckLayer = LayerMask::Of(kObstacle);
    RunFor(1);
    ObjectPool* things = pools->GetPoolgByName("Thing");
    EXPECT_EQ(things->ActiveCount(), 12);
    for (GameObject* go : scene().FindGameObjectsWithTag("Untagged"))
        if (go->name() == "Thing") {
            EXPECT_LE(std::fabs(go->transform().position().x), 20.001f);
            EXPECT_LE(std::fabs(go->transform().position().z), 20.001f);
        }
}

// The level wiring from content: the schedule, the tip, the rescue, the player's shooter.
class WaveWiringTest : public WavesTest {
protected:
    // A valid document to vary: wave A at 12 s, wave B at 20 s, rescue after 0.5 × 60 = 30 s. The
    // extra text goes in just before the closing brace and must therefore start with a comma.
    std::string Waves(const std::string& extra = "") {
        return R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": ["Ground"], "CheckSpawnLayer": ["Obstacle"]},
                   "waves": [{"at": 12, "biologys": [{"pool": "A", "number": 3}]},
                             {"at": 20, "biologys": [{"pool": "B", "number": 2}]}],
                   "rescueMinutes": 0.5,
                   "shooter": {"gun": "p92", "enemyLayers": ["Enemy"]})" +
               extra + "}";
    }
    // The stock guns fire pooled projectiles.
    void AddProjectilePools() {
        for (const char* name : {"GunProjectile", "ShotgunProjectile"})
            Create(name, &pools->transform())
                .AddComponent<ObjectPool>()
                .Configure(*scene().Templates().Find("Thing"), 4);
        // Rebuilt from the children, so that the new pools are listed beside the earlier ones and
        // none appears twice.
        pools->objectPools.clear();
        for (ObjectPool* p : pools->gameObject().GetComponentsInChildren<ObjectPool>())
            pools->objectPools.emplace_back(p);
    }
};

TEST_F(WaveWiringTest, WarnsTenSecondsAheadStartsOnTimeArmsThePlayerAndWinsAtRescue) {
    AddProjectilePools();
    player->AddComponent<Quarn::Controller::CharacterMotor>().ActiveController = true;
    player->AddComponent<Quarn::Controller::QCharacterController>();

    WaveDirector& director = Quarn::Spawn::BuildWaves(scene(), Json(Waves()));
    auto* tips = Quarn::Ui::ToolTipsUI::Instance;
    Step();
    auto* gun = player->GetComponent<Quarn::Controller::TDCharacterShooter>();
    ASSERT_TRUE(gun);
    ASSERT_TRUE(gun->CurGun);
    EXPECT_EQ(gun->CurGun->ItemName, "P92 手枪");

    // The warning is due at 12 - 10 = 2 s: none by 1.9 s, one by 2.1 s. The wave itself is absent
    // at 11.9 s and there at 12.2 s.
    RunFor(1.9f);
    EXPECT_EQ(tips->ShownCount, 0);
    RunFor(0.2f);
    EXPECT_EQ(tips->ShownCount, 1);
    EXPECT_EQ(tips->LastInfo, "下一波恐龙即将到来！请做好准备!");
    RunFor(9.8f);
    EXPECT_EQ(director.wavesStarted, 0);
    RunFor(0.3f);
    EXPECT_EQ(director.wavesStarted, 1);
    EXPECT_EQ(director.agents["A"].spawned, 3);
    EXPECT_EQ(tips->ShownCount, 2); // the second wave's warning came at 10 s
    RunFor(8);
    EXPECT_EQ(director.wavesStarted, 2);
    EXPECT_EQ(director.agents["B"].spawned, 2);

    // Reaches 29.7 s, and the next run 30.2 s, either side of the rescue at 30.
    RunFor(9.5f);
    EXPECT_FALSE(director.won);
    RunFor(0.5f);
    EXPECT_TRUE(director.won);
    ASSERT_TRUE(director.endedAt);
    EXPECT_NEAR(*director.endedAt, 30, 0.05);
    EXPECT_FALSE(player->GetComponent<Quarn::Controller::QCharacterController>()->isDead);
}

TEST_F(WaveWiringTest, WavesPassUncountedWhileTheSpawnerIsOff) {
    AddProjectilePools();
    WaveDirector& director = Quarn::Spawn::BuildWaves(scene(), Json(Waves()));
    Step();
    ASSERT_TRUE(director.spawner);
    director.spawner->OpenEnemySpawn = false;
    // Past the first wave, short of the second. A wave that comes due while the spawner is off is
    // neither counted nor made up later, so by 20.5 s the count is 1, for the second wave alone.
    RunFor(12.5f);
    EXPECT_EQ(director.wavesStarted, 0);
    EXPECT_EQ(director.agents["A"].spawned, 0);
    director.spawner->OpenEnemySpawn = true;
    RunFor(8);
    EXPECT_EQ(director.wavesStarted, 1);
    EXPECT_EQ(director.agents["B"].spawned, 2);
}

TEST_F(WaveWiringTest, DeadPlayerIsNotRescued) {
    AddProjectilePools();
    auto& vitals = player->AddComponent<Quarn::Controller::QCharacterController>();
    WaveDirector& director = Quarn::Spawn::BuildWaves(scene(), Json(Waves()));
    RunFor(5);
    vitals.BeAttack(10000);
    // Runs to 35 s, past the rescue at 30. The game already ended at 5 s, so no win may follow.
    // LastStruckBy is not set in this test, hence the unknown cause.
    RunFor(30);
    EXPECT_TRUE(director.playerDied);
    EXPECT_FALSE(director.won);
    ASSERT_TRUE(director.endedAt);
    EXPECT_NEAR(*director.endedAt, 5, 0.1);
    ASSERT_EQ(director.deaths.size(), 1u);
    EXPECT_EQ(director.deaths[0].cause, "unknown") << "no creature struck";
}

TEST_F(WaveWiringTest, EveryDeathOfARevivedPlayerIsCountedWithWhatStruckLast) {
    AddProjectilePools();
    auto& vitals = player->AddComponent<Quarn::Controller::QCharacterController>();
    WaveDirector& director = Quarn::Spawn::BuildWaves(scene(), Json(Waves()));
    RunFor(2);
    vitals.LastStruckBy = "迅猛龙";
    vitals.BeAttack(10000);
    RunFor(1);
    ASSERT_TRUE(director.endedAt);
    // Revived at 3 s, so invincible until 13; the second blow at 15 s gets through, still ahead of
    // the rescue at 30.
    vitals.Revive();
    RunFor(12); // past the invincibility after a revival
    EXPECT_FALSE(director.endedAt) << "the revived player plays on: that death did not end the game";
    vitals.LastStruckBy = "霸王龙";
    vitals.BeAttack(10000);
    RunFor(1);
    ASSERT_TRUE(director.endedAt);
    EXPECT_NEAR(*director.endedAt, 15, 0.1) << "the game ended with the last death";
    ASSERT_EQ(director.deaths.size(), 2u);
    EXPECT_EQ(director.deaths[0].cause, "迅猛龙");
    EXPECT_NEAR(director.deaths[0].at, 2, 0.1);
    EXPECT_EQ(director.deaths[1].cause, "霸王龙");
    EXPECT_NEAR(director.deaths[1].at, 15, 0.1);
}

TEST_F(WaveWiringTest, BadWaveContentNamesThePlace) {
    AddProjectilePools();
    // Pairs a faulty document with a text its error must contain: mostly a JSON path, in places
    // with the message after it, and for an unknown layer the layer's name. Waves out of time
    // order are refused too, as with 9 s before 3 s.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": ["Ground"], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": [{"pool": "Nope", "number": 1}]}], "rescueMinutes": 1})",
         "$.waves[0].biologys[0].pool"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": ["Ground"], "CheckSpawnLayer": []},
             "waves": [{"at": 9, "biologys": [{"pool": "A", "number": 1}]}, {"at": 3, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1})",
         "$.waves[1].at"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": ["Lava"], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1})",
         "Lava"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": [], "CheckSpawnDistance": 20},
             "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1})",
         "$.spawner.CheckSpawnDistance"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1, "shooter": {"gun": "wood", "enemyLayers": []}})",
         "$.shooter.gun"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1, "loot": {"A": [{"pool": "Gold", "weight": 1}]}})",
         "$.loot.A[0].pool"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []}, "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}]})",
         "rescueMinutes"},
        // Content that would play on with no enemies or no kills.
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []},
             "waves": [], "rescueMinutes": 1})",
         "$.waves: expected at least one wave"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": []}], "rescueMinutes": 1})",
         "$.waves[0].biologys: a wave needs at least one creature"},
        {R"({"spawner": {"SpawnRadius": [5, 15], "GroundMask": [], "CheckSpawnLayer": []},
             "waves": [{"at": 1, "biologys": [{"pool": "A", "number": 1}]}], "rescueMinutes": 1,
             "shooter": {"gun": "p92", "enemyLayers": []}})",
         "$.shooter.enemyLayers: expected at least one layer to shoot at"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            Quarn::Spawn::BuildWaves(scene(), Json(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

} // namespace

namespace {

TEST_F(WaveWiringTest, AHarshGameBringsMoreCreaturesSooner) {
    AddProjectilePools();
    // numberScale multiplies each entry: 3 × 2.5 = 7.5 is rounded to 8, and 2 × 2.5 is 5.
    // timeScale halves the times, 12 to 6 s and 20 to 10 s.
    const std::string table =
        R"(, "difficulty": {"normal": {"numberScale": 1}, "harsh": {"numberScale": 2.5, "timeScale": 0.5}})";
    WaveDirector& director = Quarn::Spawn::BuildWaves(scene(), Json(Waves(table)), "harsh");
    Step();
    RunFor(6.2f); // the first wave, due at 12 s, comes at 6 s
    EXPECT_EQ(director.wavesStarted, 1);
    EXPECT_EQ(director.agents["A"].spawned, 8); // 3 × 2.5 rounded
    RunFor(4);
    EXPECT_EQ(director.wavesStarted, 2);
    EXPECT_EQ(director.agents["B"].spawned, 5);
}

TEST_F(WaveWiringTest, ADifficultyTheWavesDoNotListIsALoadError) {
    // Asking for harsh has to fail when there is no table or when the table lacks that name; there
    // is no quiet return to normal. Inside a table, a number out of range, an unknown key and an
    // unknown difficulty name are each reported with their path.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"difficulty\" table for \"harsh\""},
        {R"(, "difficulty": {"normal": {}})", "no difficulty is named \"harsh\""},
        {R"(, "difficulty": {"harsh": {"numberScale": 0}})", "$.difficulty.harsh.numberScale"},
        {R"(, "difficulty": {"harsh": {"vehicleDamageScale": 30}})", "$.difficulty.harsh.vehicleDamageScale"},
        {R"(, "difficulty": {"harsh": {"speed": 2}})", "$.difficulty.harsh.speed"},
        {R"(, "difficulty": {"brutal": {}})", "$.difficulty.brutal"},
    };
    for (const auto& [extra, expected] : cases) {
        try {
            Quarn::Spawn::BuildWaves(scene(), Json(Waves(extra)), "harsh");
            ADD_FAILURE() << "accepted " << extra;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
