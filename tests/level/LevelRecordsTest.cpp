// The default level's records and record-only components: each is where a player and a designer would
// look for it, with the values its content gives, and a fault in any of their files stops the load with
// the file and the JSON path.
#include "engine/assets/Json.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/Ai/AiBase.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Community/Community.h"
#include "game/Controller/ProtectiveShield.h"
#include "game/Controller/QCharacterController.h"
#include "game/Intensify/IntensifyCatalogue.h"
#include "game/Intensify/IntensifyManager.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/PlayerProps.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/AmbientSets.h"
#include "game/Manager/GameManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/ADRewardButton.h"
#include "game/Ui/AdMallUi.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Reads a content file with the JSON library alone, past the engine's loader, so that expected
// values do not come from the code under test. A missing or broken file throws, which fails the
// test that asked for it.
nlohmann::json ContentFile(const std::string& relative) {
    std::ifstream in(fs::path(HOLDOUT_CONTENT_DIR) / relative);
    return nlohmann::json::parse(in);
}

// Builds the whole default level once per test and looks at it as built, without the tests here
// stepping it. Expected values are read from the content files, so a change of balance needs no
// change here.
class LevelRecords : public testing_support::SceneFixture {
protected:
    LevelRecords() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        // The scope has to be open while the level file is built; it closes at the end of the
        // constructor, before the test body runs.
        Scene::BuildScope scope(scene());
        Quarn::Level::LevelOptions options;
        options.tutorial = false;
        Quarn::Level::BuildLevelFile(scene(), "level/default.json", options);
    }
    GameObject& Player() { return *Quarn::Manager::GameManager::Instance->Player.Get(); }
};

TEST_F(LevelRecords, ThePlayerCarriesItsShieldAndTheKitItsPropsDescribe) {
    const auto* shield = Player().GetComponent<Quarn::Controller::ProtectiveShield>();
    ASSERT_NE(shield, nullptr) << "the shield is on the character, beside its vitals";
    EXPECT_NE(Player().GetComponent<Quarn::Controller::QCharacterController>(), nullptr);
    const nlohmann::json player = ContentFile("player/player.json");
    // Equality with the file would also hold if both were zero, so the next check asks for a
    // shield that holds something.
    EXPECT_EQ(shield->ProtectiveShieldHealthl,
              player["protectiveShield"]["ProtectiveShieldHealthl"].get<int>());
    EXPECT_GT(shield->ProtectiveShieldHealthl, 0);

    // The props list the backpack's starting items, one for one.
    const Quarn::Item::PlayerPropsDB& props = scene().Service<Quarn::Item::PlayerProps>().props;
    const nlohmann::json& kit = player["backpack"]["items"];
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(props.PlayerOwnProps.size(), kit.size());
    const Quarn::Item::ItemCatalogue& items = Quarn::Item::ItemCatalogue::Shared();
    for (size_t i = 0; i < kit.size(); ++i) {
        SCOPED_TRACE(kit[i]["item"].get<std::string>());
        // Compares addresses: the prop must point at the shared catalogue's own record, not at a
        // copy that looks like it.
        EXPECT_EQ(props.PlayerOwnProps[i].itemDB, items.Find(kit[i]["item"].get<std::string>()));
        // An item that gives no amount in the backpack counts as one.
        EXPECT_EQ(props.PlayerOwnProps[i].Amount, kit[i].value("amount", 1));
    }
}

TEST_F(LevelRecords, EveryCreatureCarriesItsPlainRecord) {
    size_t checked = 0;
    for (const fs::directory_entry& file :
         fs::directory_iterator(fs::path(HOLDOUT_CONTENT_DIR) / "creatures")) {
        if (file.path().extension() != ".json") continue;
        std::ifstream in(file.path());
        const nlohmann::json creature = nlohmann::json::parse(in);
        // The template goes by the name inside the file, not by the file's own name. AIname,
        // compared further down, is a separate member.
        const std::string name = creature["name"].get<std::string>();
        SCOPED_TRACE(name);
        const Template* t = scene().Templates().Find(name);
        // Instantiate needs the template, so a creature that the level did not load ends the test
        // here.
        ASSERT_NE(t, nullptr) << "the level loads every creature file";
        GameObject& go = Instantiate(scene(), *t, {0, 0, 0}, Quaternion::Identity());
        const auto* record = go.GetComponent<Quarn::Ai::AiBase>();
        const auto* agent = go.GetComponent<Quarn::Ai::QAIBase>();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(record->AIname, creature["AIname"].get<std::string>());
        // Health as the level has it (the difficulty scales an enemy's), whole.
        EXPECT_EQ(record->MaxHealth, static_cast<int>(agent->MaxHealth));
        EXPECT_EQ(record->CurHealth, record->MaxHealth);
        EXPECT_GT(record->MaxHealth, 0);
        EXPECT_EQ(record->collider.Get(), go.GetComponent<CapsuleCollider>());
        // Two null pointers would pass the comparison above, so the collider must also exist.
        EXPECT_NE(record->collider.Get(), nullptr);
        // A file that leaves the time out stands for 3 seconds.
        EXPECT_FLOAT_EQ(record->DeadHideTime, creature.value("DeadHideTime", 3.0f));
        ++checked;
    }
    // The checks sit inside the loop and would all be skipped for an empty folder. This makes sure
    // that some creatures were really looked at.
    EXPECT_GE(checked, 2u);
}

TEST_F(LevelRecords, TheAdvertRewardsScreenIsTheAdvertMall) {
    const std::vector<Quarn::Ui::AdMallUi*> malls = scene().FindObjectsOfType<Quarn::Ui::AdMallUi>(true);
    ASSERT_EQ(malls.size(), 1u);
    // Its screen holds the reward buttons that are not on the revival screen.
    const nlohmann::json world = ContentFile("world/world.json");
    size_t onMall = 0;
    for (const nlohmann::json& b : world["rewards"]["buttons"]) {
        const Transform* button = malls.front()->transform().Find(b["button"].get<std::string>());
        // The search starts at the mall's own transform, so a button on another screen comes back
        // null and is not counted.
        if (!button) continue;
        EXPECT_NE(button->gameObject().GetComponent<Quarn::Ui::ADRewardButton>(), nullptr);
        ++onMall;
    }
    // With five buttons in the file, say, four must be found. An empty list fails too, as the
    // unsigned size minus one wraps round to a huge number.
    EXPECT_EQ(onMall, world["rewards"]["buttons"].size() - 1) << "all but the revival";
}

TEST_F(LevelRecords, TheSettlementsSuppliesAndTheTowerUpgradesAreTheWorldFilesOwn) {
    const nlohmann::json world = ContentFile("world/world.json");
    const std::vector<Quarn::Community::Community*> communities =
        scene().FindObjectsOfType<Quarn::Community::Community>(true);
    ASSERT_EQ(communities.size(), 1u);
    const Quarn::Community::Community& c = *communities.front();
    const nlohmann::json& supplies = world["community"];
    // The key is the member's name in the file, paired with what the component holds. A supply
    // that is missing in the file stands for 0.
    const std::pair<const char*, float> fields[] = {
        {"FoodStock", c.FoodStock},     {"WaterStock", c.WaterStock},
        {"DrugStock", c.DrugStock},     {"BuildingMaterialsStock", c.BuildingMaterialsStock},
        {"PartStock", c.PartStock},     {"FuelStock", c.FuelStock},
        {"FoodConsume", c.FoodConsume}, {"WaterConsume", c.WaterConsume},
        {"DrugConsume", c.DrugConsume}, {"BuildingMaterialsConsume", c.BuildingMaterialsConsume},
        {"PartConsume", c.PartConsume}, {"FuelConsume", c.FuelConsume},
    };
    for (const auto& [key, value] : fields) {
        SCOPED_TRACE(key);
        EXPECT_FLOAT_EQ(value, supplies.value(key, 0.0f));
    }
    // If the settlement had not been filled and the file named no supplies, the loop would compare
    // zeros with zeros. A food stock above zero rules that out.
    EXPECT_GT(c.FoodStock, 0.0f);

    EXPECT_EQ(scene().FindObjectsOfType<Quarn::Intensify::IntensifyManager>(true).size(), 1u);
    const auto& upgrades = scene().Service<Quarn::Intensify::IntensifyCatalogue>();
    // The catalogue has as many entries as the file has upgrades. The loop then finds each kind by
    // its type and compares the text, passing over kinds the file does not offer.
    ASSERT_EQ(upgrades.entries.size(), world["intensify"].size());
    const std::pair<const char*, Quarn::Intensify::IntensifyType> kinds[] = {
        {"TowerAddAttack", Quarn::Intensify::IntensifyType::TowerAddAttack},
        {"TowerAddArmor", Quarn::Intensify::IntensifyType::TowerAddArmor},
        {"TowerAdd", Quarn::Intensify::IntensifyType::TowerAdd},
    };
    for (const auto& [key, type] : kinds) {
        if (!world["intensify"].contains(key)) continue;
        SCOPED_TRACE(key);
        const Quarn::Intensify::IntensifyEntry* entry = upgrades.Find(type);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->IntensifyDescribe, world["intensify"][key]["IntensifyDescribe"].get<std::string>());
    }
}

TEST_F(LevelRecords, TheAmbienceSetsNameTheClocksSounds) {
    const auto& ambience = scene().Service<Quarn::Manager::AmbientSets>();
    const nlohmann::json world = ContentFile("world/world.json");
    // GroupOf gives the name of the sound group for the surroundings, and an empty name for those
    // the level does not set up, as the rain shows.
    EXPECT_EQ(ambience.GroupOf(Quarn::Manager::AmbientType::city_daytime), world["clock"]["DaySound"]);
    EXPECT_EQ(ambience.GroupOf(Quarn::Manager::AmbientType::city_night), world["clock"]["NightSound"]);
    EXPECT_EQ(ambience.GroupOf(Quarn::Manager::AmbientType::jungle_heavy_rain), "") << "not in this level";
}

// Every kind has one record that says what its first level says; the store's first level is its rates.
TEST_F(LevelRecords, EachBuildingKindHasARecordAgreeingWithItsFirstLevel) {
    using Quarn::Manager::ResourceManager;
    const auto& catalogue = scene().Service<Quarn::Building::BuildingCatalogue>();
    ASSERT_FALSE(catalogue.kinds.empty());
    const nlohmann::json storeFile = ContentFile("buildings/store.json");
    const std::string storeName = storeFile["name"].get<std::string>();
    // As many records as kinds, and below each kind must have its own; a record that belongs to no
    // kind would make the counts differ.
    EXPECT_EQ(catalogue.records.size(), catalogue.kinds.size());
    for (const Quarn::Building::BuildingCatalogue::Kind& k : catalogue.kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.record, nullptr);
        const Quarn::Building::BuildingData& r = *k.record;
        // The first level is taken without a check, so a kind needs at least one level for this
        // test to run at all.
        const Quarn::Building::BuildingLevel& first = k.data->buildingLevels.front();
        EXPECT_EQ(r.BuildingID, k.data->BuildingID);
        EXPECT_EQ(r.ClampNumber, k.data->ClampNumber);
        EXPECT_EQ(r.BuildingName, first.BuildingName);
        EXPECT_EQ(r.BuildingDescribe, first.BuildingDescribe);
        EXPECT_EQ(r.BuildingIcon, first.BuildingIcon);
        EXPECT_EQ(r.Health, first.Health);
        EXPECT_EQ(r.BuildingRadius, first.BuildingRadius);
        // The record must point at the very template the scene stores under the kind's name, the
        // one that is instantiated when it is built.
        EXPECT_EQ(r.BuildingTemplate, scene().Templates().Find(k.name));
        // A record lists just what the building costs, while a level has a field for each
        // resource. Starting at 0 makes a resource that is not listed equal to a price of 0.
        float gold = 0, wood = 0, power = 0;
        for (const ResourceManager::Resource& c : r.resources) {
            if (c.resourceType == ResourceManager::ResourceType::Gold) gold = c.ResourceQuantity;
            if (c.resourceType == ResourceManager::ResourceType::Wood) wood = c.ResourceQuantity;
            if (c.resourceType == ResourceManager::ResourceType::Power) power = c.ResourceQuantity;
        }
        EXPECT_EQ(gold, first.Gold);
        EXPECT_EQ(wood, first.Wood);
        EXPECT_EQ(power, first.Power);
        // Both sides are yes or no, so this fails for a store without rates and also for another
        // building that has them.
        EXPECT_EQ(k.store != nullptr, k.name == storeName) << "only the store trades";
    }

    const Quarn::Building::BuildingCatalogue::Kind* store = catalogue.Find(storeName);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->store, nullptr);
    const nlohmann::json& rates = storeFile["store"];
    // The file gives each rate as a pair, with the first number going to x and the second to y.
    EXPECT_EQ(store->store->WoodExchange.x, rates["WoodExchange"][0].get<float>());
    EXPECT_EQ(store->store->WoodExchange.y, rates["WoodExchange"][1].get<float>());
    EXPECT_EQ(store->store->GoldExchange.x, rates["GoldExchange"][0].get<float>());
    EXPECT_EQ(store->store->GoldExchange.y, rates["GoldExchange"][1].get<float>());
    // A store put up trades at those rates.
    GameObject& built =
        Instantiate(scene(), *scene().Templates().Find(storeName), {0, 0, 0}, Quaternion::Identity());
    const auto* trading = built.GetComponent<Quarn::Building::GroceryStoreBuilding>();
    ASSERT_NE(trading, nullptr);
    EXPECT_EQ(trading->WoodExchange.x, store->store->WoodExchange.x);
    EXPECT_EQ(trading->WoodExchange.y, store->store->WoodExchange.y);
    EXPECT_EQ(trading->GoldExchange.x, store->store->GoldExchange.x);
    EXPECT_EQ(trading->GoldExchange.y, store->store->GoldExchange.y);
}

// The default content with one fault put into one file.
class FaultyRecords : public testing_support::SceneFixture {
protected:
    // The faults go into a private copy, so the real content is never written to. The process id
    // in the folder's name keeps test processes that run side by side apart. A folder left by an
    // earlier run is removed first, because the copy does not overwrite files that already exist.
    FaultyRecords()
        : root_(fs::path(::testing::TempDir()) / ("holdout_level_records_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::copy(HOLDOUT_CONTENT_DIR, root_, fs::copy_options::recursive);
        Input::Reset();
    }
    ~FaultyRecords() override {
        // The root is process-wide and may still point into the copy, so it goes back to the real
        // content before the copy is deleted.
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        fs::remove_all(root_);
    }
    // Puts one edit into one file of the copy, loads the level from there and then puts the old
    // content back. The result is the error that stopped the load, or nothing if the level loaded.
    // As the file is restored, calls do not add up and the cases can run in any order.
    std::optional<ContentError> Build(const std::string& file,
                                      const std::function<void(nlohmann::ordered_json&)>& edit) {
        // The ordered kind keeps the members in the file's own order when it is written out again,
        // so the edit is the one change in content.
        nlohmann::ordered_json j;
        {
            // The inner block closes the file before it is opened again for writing.
            std::ifstream in(root_ / file);
            j = nlohmann::ordered_json::parse(in);
        }
        const nlohmann::ordered_json original = j;
        edit(j);
        // The stream is a temporary that is closed at the end of this statement, so the whole text
        // is on disk before the loader opens the file.
        std::ofstream(root_ / file) << j.dump(2);
        Content::SetRoot(root_.string());
        std::optional<ContentError> error;
        {
            // The scene lives inside this block, so a half-built level is gone before the file is
            // restored. The scope is declared after it and therefore ends first.
            Scene scene("Faulty");
            Scene::BuildScope scope(scene);
            Quarn::Level::LevelOptions options;
            options.tutorial = false;
            try {
                Quarn::Level::BuildLevelFile(scene, "level/default.json", options);
            } catch (const ContentError& e) {
                // The error is copied out because the scene and the caught object do not outlive
                // the block. Just ContentError is caught: another exception goes on to the test
                // and fails it, and the destructor still removes the folder.
                error = e;
            }
        }
        std::ofstream(root_ / file) << original.dump(2);
        return error;
    }

    fs::path root_;
};

TEST_F(FaultyRecords, EachFaultStopsTheLoadNamingTheFileAndThePlace) {
    using J = nlohmann::ordered_json;
    struct Case {
        const char* fault;
        const char* file;
        std::function<void(J&)> edit;
        const char* path;
    };
    // The paths also pin the sizes of the shipped files. The copied record lands at $[13] because
    // there are 13 before it, the extra prop at [4] because the kit has four items, and the
    // repeated resource at [2] because the first record lists two. Where something is missing,
    // there is no element to name, so the path is that of the list: "$" or "$.PlayerOwnProps".
    const Case cases[] = {
        {"a record whose name is not its kind's", "buildings/building_data.json",
         [](J& j) { j[0]["BuildingName"] = "别的塔"; }, "$[0].BuildingName"},
        {"a record cheaper than its kind", "buildings/building_data.json",
         [](J& j) { j[0]["resources"][0]["ResourceQuantity"] = 1; }, "$[0].resources"},
        {"a record for no kind", "buildings/building_data.json",
         [](J& j) { j[0]["BuildingTemplate"] = "Castle"; }, "$[0].BuildingTemplate"},
        {"a record with another kind's id", "buildings/building_data.json",
         [](J& j) { j[0]["BuildingID"] = 2; }, "$[0].BuildingID"},
        {"a kind without a record", "buildings/building_data.json", [](J& j) { j.erase(j.size() - 1); }, "$"},
        {"two records for one kind", "buildings/building_data.json", [](J& j) { j.push_back(j[0]); },
         "$[13].BuildingTemplate"},
        {"a resource listed twice", "buildings/building_data.json",
         [](J& j) { j[0]["resources"].push_back(j[0]["resources"][0]); }, "$[0].resources[2].resourceType"},
        {"an unknown resource", "buildings/building_data.json",
         [](J& j) { j[0]["resources"][0]["resourceType"] = "Stone"; }, "$[0].resources[0].resourceType"},
        {"a prerequisite with no record", "buildings/building_data.json",
         [](J& j) { j[0]["NeedBuildings"] = J::array({"Castle"}); }, "$[0].NeedBuildings[0]"},
        {"a prerequisite the kind does not have", "buildings/building_data.json",
         [](J& j) { j[0]["NeedBuildings"] = J::array({"Wall"}); }, "$[0].NeedBuildings"},
        {"an unknown record member", "buildings/building_data.json", [](J& j) { j[0]["Colour"] = "red"; },
         "$[0].Colour"},
        {"props naming no item", "player/props.json", [](J& j) { j["PlayerOwnProps"][1]["itemDB"] = "nope"; },
         "$.PlayerOwnProps[1].itemDB"},
        {"props with another amount than the backpack", "player/props.json",
         [](J& j) { j["PlayerOwnProps"][1]["Amount"] = 44; }, "$.PlayerOwnProps[1].Amount"},
        {"props in another order than the backpack", "player/props.json",
         [](J& j) { std::swap(j["PlayerOwnProps"][0], j["PlayerOwnProps"][1]); },
         "$.PlayerOwnProps[0].itemDB"},
        {"props missing a starting item", "player/props.json", [](J& j) { j["PlayerOwnProps"].erase(3); },
         "$.PlayerOwnProps"},
        {"props with an item the backpack lacks", "player/props.json",
         [](J& j) {
             // The library turns a list of pairs that each begin with a string into an object, so
             // this appends one prop with two members and not a list of lists.
             j["PlayerOwnProps"].push_back({{"itemDB", "bandage"}, {"Amount", 1}});
         },
         "$.PlayerOwnProps[4]"},
        {"a zero amount", "player/props.json", [](J& j) { j["PlayerOwnProps"][2]["Amount"] = 0; },
         "$.PlayerOwnProps[2].Amount"},
        {"a negative shield", "player/player.json",
         [](J& j) { j["protectiveShield"]["ProtectiveShieldHealthl"] = -1; },
         "$.protectiveShield.ProtectiveShieldHealthl"},
        {"a negative food stock", "world/world.json", [](J& j) { j["community"]["FoodStock"] = -5; },
         "$.community.FoodStock"},
        {"an unknown supply", "world/world.json", [](J& j) { j["community"]["GoldStock"] = 5; },
         "$.community.GoldStock"},
        {"an unknown upgrade kind", "world/world.json",
         [](J& j) {
             // The double braces matter: a single pair would become an array of two strings, while
             // a list holding one pair becomes an object with one member.
             j["intensify"]["TowerAddSpeed"] = {{"IntensifyDescribe", "更快"}};
         },
         "$.intensify.TowerAddSpeed"},
        {"an upgrade without a description", "world/world.json",
         [](J& j) { j["intensify"]["TowerAdd"]["IntensifyDescribe"] = ""; },
         "$.intensify.TowerAdd.IntensifyDescribe"},
        {"an unknown surroundings", "level/default.json",
         [](J& j) { j["music"]["ambience"]["swamp"] = "AmbienceDay"; }, "$.music.ambience.swamp"},
        {"surroundings with no sound group", "level/default.json",
         [](J& j) { j["music"]["ambience"]["Desert"] = "Sandstorm"; }, "$.music.ambience.Desert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::optional<ContentError> error = Build(c.file, c.edit);
        // The error is read in the next lines, so a case that loads after all has to end the test
        // here.
        ASSERT_TRUE(error.has_value()) << "loaded";
        // The error may give the file with its folder, which differs from run to run, so just the
        // end is compared. The path has to match exactly.
        EXPECT_TRUE(error->file().ends_with(c.file)) << error->file();
        EXPECT_EQ(error->path(), c.path) << error->what();
    }
    // The untouched copy loads.
    EXPECT_FALSE(Build("level/default.json", [](J&) {}).has_value());
}

} // namespace
