/*
 * Checks how dropped pickups choose an item, credit it and disappear. The first group scripts the
 * random numbers and calls the loot component directly, so window edges and rounding can be tested
 * exactly. The second builds templates from JSON, spawns them from named pools and moves a tagged
 * player into them, then reads the stocks, the label texts and the active flags. Scripted numbers
 * are used in order, so they must be set just before the roll they are meant for. The last test
 * feeds faulty JSON to the template loader and looks for the cause in the error message.
 */
#include "engine/assets/Json.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/WeaponDB.h"
#include "game/Level/TemplateKinds.h"
#include "game/Loots/TDLoot.h"
#include "game/Loots/TDWeaponLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/LevelWaves.h"
#include "game/Ui/ResourceTolipUI.h"
#include "game/Ui/ResourceUiManager.h"
#include "game/Ui/TDChangeWeaponUI.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

#include <list>

using namespace engine;
using Quarn::Item::ItemDB;
using Quarn::Loots::TDLoot;
using Quarn::Manager::ResourceManager;

namespace {

// One case of the table below: the entry weights, the scripted draw and the index of the record
// that must win.
struct Roll {
    std::vector<int> weights;
    double r;
    int entry;
};

class RollTest : public testing_support::SceneFixture {
protected:
    ItemDB records[3];
    // Makes a new loot object with one entry per weight, where entry i points at records[i]. A
    // list may hold at most three weights, because records has three elements. The amount range of
    // 1 to 1 keeps the amount out of these tests.
    TDLoot& Loot(const std::vector<int>& weights) {
        auto& loot = Create("Loot").AddComponent<TDLoot>();
        for (size_t i = 0; i < weights.size(); ++i)
            loot.pickupItems.push_back({&records[i], {1, 1}, weights[i]});
        return loot;
    }
};

TEST_F(RollTest, EarlierEntryWinsTheSharedEndOfTwoWindows) {
    // Weights form closed windows laid end to end, and the first window that contains the draw
    // wins. With weights 2 and 2 the windows are 0 to 2 and 2 to 4, so a draw of 2 gives entry 0
    // and 3 gives entry 1. With weights 0 and 5 the first window is the single point 0, so an
    // entry of weight zero still wins a draw of exactly 0.
    const Roll rolls[] = {
        {{0, 5}, 0, 0}, {{0, 5}, 1, 1}, {{0, 5}, 5, 1},    {{2, 2}, 0, 0},    {{2, 2}, 2, 0},
        {{2, 2}, 3, 1}, {{2, 2}, 4, 1}, {{1, 1, 1}, 1, 0}, {{1, 1, 1}, 2, 1}, {{1, 1, 1}, 3, 2},
    };
    for (const Roll& roll : rolls) {
        TDLoot& loot = Loot(roll.weights);
        // RandomItem takes the entry draw first and the amount draw second. The ScriptedLeft check
        // below fails if it leaves either one unused.
        Random::Script({roll.r, 1.0});
        loot.RandomItem();
        EXPECT_EQ(loot.CurPickupItem.itemDB, &records[roll.entry]) << "r = " << roll.r;
        EXPECT_EQ(Random::ScriptedLeft(), 0u);
    }
}

TEST_F(RollTest, AmountIsTheWholePartOfTheDraw) {
    TDLoot& loot = Loot({1});
    loot.pickupItems[0].Amount = {1, 5};
    // The amount is cut down, not rounded: 4.999 gives 4, and 5 needs a draw at the very top of
    // the range.
    for (auto [draw, amount] : {std::pair{1.0, 1}, {4.999, 4}, {5.0, 5}, {2.5, 2}}) {
        Random::Script({0, draw});
        loot.RandomItem();
        EXPECT_EQ(loot.CurPickupItem.ItemAmount, amount) << draw;
    }
}

TEST_F(RollTest, GetRandomItemLeavesTheRolledItemAlone) {
    TDLoot& loot = Loot({0, 5});
    Random::Script({0, 1.0});
    loot.RandomItem();
    // A draw of 3 lies in the second entry's window, 0 to 5, so the returned record differs from
    // the one rolled before and an overwritten CurPickupItem would show.
    Random::Script({3});
    EXPECT_EQ(loot.GetRandomItem(), &records[1]);
    EXPECT_EQ(loot.CurPickupItem.itemDB, &records[0]);
}

TEST_F(RollTest, TagsMatchExactly) {
    TDLoot& loot = Loot({1});
    loot.Tags = {"Player", "Vehicle"};
    EXPECT_TRUE(loot.CheckTag("Player"));
    EXPECT_TRUE(loot.CheckTag("Vehicle"));
    EXPECT_FALSE(loot.CheckTag("player"));
    EXPECT_FALSE(loot.CheckTag("Player "));
}

// Pickups built from content templates, a player that walks into them, the stocks and the labels.
class PickupTest : public testing_support::SceneFixture {
protected:
    ResourceManager* stocks = nullptr;
    Quarn::Manager::GameManager* game = nullptr;
    GameObject* player = nullptr;
    ObjectPool* labels = nullptr;

    PickupTest() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Layers::ResetToDefaults();
        Layers::SetName(15, "Pickup");
        Quarn::Spawn::RegisterPickupKinds();
        // Gold and Wood have equal lower and upper amounts, so the credited totals are exact.
        // Mixed has two entries of weight 1, which gives the windows 0 to 1 and 1 to 2 used by the
        // reuse test.
        Quarn::Level::LoadTemplates(scene(), Json(R"({
            "Gold": {"kind": "pickup", "tags": ["Player"], "items": [{"item": "gold_coin", "amount": [12, 12], "weight": 1}],
                     "radius": 1, "sound": "coins", "effectPool": "Spark"},
            "Wood": {"kind": "pickup", "tags": ["Player"], "items": [{"item": "wood", "amount": [7, 7], "weight": 1}]},
            "Pill": {"kind": "pickup", "tags": ["Player"], "items": [{"item": "p92", "weight": 1}]},
            "Mixed": {"kind": "pickup", "tags": ["Player"], "autoClean": 5,
                      "items": [{"item": "gold_coin", "amount": [1, 3], "weight": 1}, {"item": "wood", "amount": [1, 3], "weight": 1}]},
            "Gun": {"kind": "weaponPickup", "tags": ["Player"], "autoClean": 2, "items": [{"item": "ak47", "weight": 1}]}
        })"));
        scene().Templates().Add("Label", [](Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("Label");
            go.AddComponent<RectTransform>();
            auto& parts = go.AddComponent<Quarn::Ui::ResourceTolipUI>();
            parts.text = &go.AddComponent<Text>();
            return go;
        });

        // The scope lasts to the end of the constructor, so fields assigned after AddComponent,
        // such as TDText and game->Player, are filled in before it closes.
        Scene::BuildScope scope(scene());
        GameObject& managers = Create("GameManager");
        game = &managers.AddComponent<Quarn::Manager::GameManager>();
        stocks = &managers.AddComponent<ResourceManager>();
        GameObject& camera = Create("Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        camera.transform().SetPosition({0, 20, -10});
        camera.transform().LookAt({0, 0, 0});
        GameObject& ui = Create("ResourceLabels");
        auto& labelsManager = ui.AddComponent<Quarn::Ui::ResourceUiManager>();
        labels = &Create("TDText", &ui.transform()).AddComponent<ObjectPool>();
        labels->Configure(*scene().Templates().Find("Label"), 8);
        labelsManager.TDText = labels;

        // Each pool object carries the name of its template, because Pool() looks pools up by that
        // name. The manager is added once its child pools exist.
        GameObject& poolRoot = Create("PoolManager");
        for (const char* name : {"Gold", "Wood", "Pill", "Mixed", "Gun"})
            Create(name, &poolRoot.transform())
                .AddComponent<ObjectPool>()
                .Configure(*scene().Templates().Find(name), 4);
        poolRoot.AddComponent<Quarn::Manager::PoolManager>();

        player = &Create("Player");
        player->SetTag("Player");
        player->transform().SetPosition({-20, 0, 0});
        // Kinematic, so the player stays where WalkTo puts it and is not pushed or pulled by the
        // simulation.
        player->AddComponent<Rigidbody>().isKinematic = true;
        player->AddComponent<CapsuleCollider>();
        game->Player = player;
    }

    // A node is a view: the documents it looks at live as long as the test.
    std::list<nlohmann::json> documents;
    // A list never moves its elements when it grows, so nodes handed out earlier stay valid when
    // another document is parsed. A vector would not give that guarantee.
    JsonNode Json(const char* text) {
        return JsonNode(documents.emplace_back(nlohmann::json::parse(text)), "test.json");
    }

    ObjectPool& Pool(const char* name) { return *Quarn::Manager::PoolManager::Instace->GetPoolgByName(name); }
    GameObject& Drop(const char* pool, Vector3 at) {
        return *Pool(pool).Spawn(at, Quaternion::Identity(), &Pool(pool).transform());
    }
    // Places the player at the target at once, without touching anything in between, then runs two
    // frames for the contact to take effect.
    void WalkTo(Vector3 at) {
        player->transform().SetPosition(at);
        Step(2);
    }
    std::vector<std::string> LabelTexts() {
        std::vector<std::string> out;
        for (Text* t : scene().FindObjectsOfType<Text>())
            if (t->gameObject().name() == "Label") out.push_back(t->text());
        return out;
    }
};

TEST_F(PickupTest, GoldIsCreditedWithItsLabelWhenThePlayerWalksIn) {
    GameObject& coin = Drop("Gold", {5, 0, 0});
    Step();
    EXPECT_EQ(stocks->PlayeGold, 0);
    WalkTo({5, 0, 0.5f});
    EXPECT_FLOAT_EQ(stocks->PlayeGold, 12);
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(LabelTexts(), std::vector<std::string>{"+12"});
}

TEST_F(PickupTest, WoodGoesToWoodAndOtherItemsToNothing) {
    Drop("Wood", {5, 0, 0});
    // A pistol is neither gold nor wood: the pickup is used up, but no stock changes and no label
    // appears.
    GameObject& gun = Drop("Pill", {10, 0, 0});
    Step();
    WalkTo({5, 0, 0});
    WalkTo({10, 0, 0});
    EXPECT_FLOAT_EQ(stocks->PlayeWood, 7);
    EXPECT_FLOAT_EQ(stocks->PlayeGold, 0);
    EXPECT_FALSE(gun.activeSelf());
    EXPECT_EQ(LabelTexts(), std::vector<std::string>{"+7"});
}

TEST_F(PickupTest, OtherTagsDoNotCollect) {
    GameObject& coin = Drop("Gold", {5, 0, 0});
    player->SetTag("Enemy");
    Step();
    WalkTo({5, 0, 0});
    EXPECT_TRUE(coin.activeSelf());
    EXPECT_EQ(stocks->PlayeGold, 0);
}

TEST_F(PickupTest, CleansItselfAwayAfterItsTime) {
    GameObject& pile = Drop("Mixed", {5, 0, 0});
    Step();
    // The checks at 4.9 and about 5.1 seconds lie on either side of the 5 second autoClean, which
    // leaves room for frame rounding.
    RunFor(4.9f);
    EXPECT_TRUE(pile.activeSelf());
    RunFor(0.2f);
    EXPECT_FALSE(pile.activeSelf());
}

TEST_F(PickupTest, TakenAgainFromItsPoolItRollsAgainAndWaitsAfresh) {
    GameObject& pile = Drop("Mixed", {5, 0, 0});
    auto* loot = pile.GetComponent<TDLoot>();
    // On first use the roll happens in the Step after the drop, so scripting after Drop is early
    // enough. The draw of 0 picks the gold entry.
    Random::Script({0, 2.0});
    Step();
    ASSERT_EQ(loot->CurPickupItem.itemDB->ItemName, "金币");
    RunFor(4.0f);
    pile.SetActive(false);

    // On reuse the roll happens inside Drop itself, as no Step runs before the checks, so the
    // numbers must be scripted first. The draw of 2 lies in the second window, 1 to 2, and picks
    // wood; 3.0 gives the amount.
    Random::Script({2, 3.0});
    GameObject& again = Drop("Mixed", {8, 0, 0});
    ASSERT_EQ(&again, &pile);
    EXPECT_EQ(loot->CurPickupItem.itemDB->ItemName, "木材");
    EXPECT_EQ(loot->CurPickupItem.ItemAmount, 3);
    // The first wait had about one second left when the pile was switched off. Still being active
    // after four more seconds shows that the old wait was dropped and a full one began.
    RunFor(4.0f);
    EXPECT_TRUE(again.activeSelf());
    RunFor(1.1f);
    EXPECT_FALSE(again.activeSelf());
}

TEST_F(PickupTest, CollectorStillInsideWhenTheWaitEndsLosesTheOffer) {
    auto& motor = player->AddComponent<Quarn::Controller::CharacterMotor>();
    motor.ActiveController = true;
    auto& shooter = player->AddComponent<Quarn::Controller::TDCharacterShooter>();
    GameObject& panelObject = Create("ChangeWeapon");
    auto& panel = panelObject.AddComponent<Quarn::Ui::TDChangeWeaponUI>();
    shooter.tDChangeWeaponUI = &panel;
    // Starts hidden, so that finding it active later proves that the gun's offer opened it.
    panelObject.SetActive(false);

    GameObject& gun = Drop("Gun", {5, 0, 0});
    Step();
    WalkTo({5, 0, 0});
    ASSERT_TRUE(panelObject.activeSelf());
    EXPECT_EQ(panel.CurWeapon->ItemName, "AK-47 突击步枪");
    RunFor(2.1f);
    EXPECT_FALSE(gun.activeSelf());
    EXPECT_FALSE(panelObject.activeSelf());
}

TEST_F(PickupTest, BadPickupContentNamesThePlace) {
    // Pairs a faulty template with a piece of text that the error must contain: a JSON path, the
    // unknown name or the broken rule.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"P": {"kind": "pickup", "tags": [], "items": []}})", "$.P.items"},
        {R"({"P": {"kind": "pickup", "tags": [], "items": [{"item": "nope", "weight": 1}]}})", "nope"},
        {R"({"P": {"kind": "weaponPickup", "tags": [], "items": [{"item": "gold_coin", "weight": 1}]}})",
         "guns only"},
        {R"({"P": {"kind": "pickup", "tags": [], "items": [{"item": "wood", "amount": [5, 1], "weight": 1}]}})",
         "$.P.items[0].amount"},
        {R"({"P": {"kind": "pickup", "tags": [], "items": [{"item": "wood", "weight": -1}]}})",
         "$.P.items[0].weight"},
        {R"({"P": {"kind": "pickup", "tags": [], "layer": "Nowhere", "items": [{"item": "wood", "weight": 1}]}})",
         "Nowhere"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            Quarn::Level::LoadTemplates(scene(), Json(text));
            // Reached only when the loader accepts the faulty text. The failure is recorded
            // without stopping, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
