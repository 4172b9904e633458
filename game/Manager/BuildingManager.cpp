/*
 * Places buildings, settles their cost and output with the resource stocks, and keeps the tallies.
 * ConsumeResources and CheckBuildingAmountClamp only answer whether a building is allowed;
 * Building then creates, registers and pays for it, testing the stock again but not the limit, so
 * a caller must ask about the limit first. DestoryBuilding and RebackBuilding settle the stocks
 * for buildings in the list and switch the object off. Payments and refunds pass through Change,
 * which reports the real difference for the ledger, while Produce writes to the stocks directly.
 */
#include "game/Manager/BuildingManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "engine/math/Mathf.h"
#include "engine/pool/ObjectPool.h"
#include "game/Building/Building.h"
#include "game/Building/ResourceBuilding.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/ToolTipsUI.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Manager {
namespace {

using Resource = ResourceManager::ResourceType;

void Tip(const std::string& text) {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi(text);
}

} // namespace

BuildingManager::BuildingManager() { engine::ClaimInstance(_Instance, this); }
BuildingManager::~BuildingManager() { engine::ReleaseInstance(_Instance, this); }

void BuildingManager::Start() {
    buildings.clear();
    if (const ResourceManager* stocks = ResourceManager::_Instance) {
        ledger.goldAtStart = stocks->PlayeGold;
        ledger.woodAtStart = stocks->PlayeWood;
    }
}

bool BuildingManager::Affords(const Building::BuildingLevel& L) {
    const ResourceManager* stocks = ResourceManager::_Instance;
    const float gold = stocks ? stocks->PlayeGold : 0, wood = stocks ? stocks->PlayeWood : 0,
                power = stocks ? stocks->PlayePower : 0;
    // A cost of zero skips its comparison, so a stock below zero would not block a level that does
    // not need it.
    return (L.Gold == 0 || gold >= static_cast<float>(L.Gold)) && (L.Wood == 0 || wood >= static_cast<float>(L.Wood)) &&
           (L.Power == 0 || power >= static_cast<float>(L.Power));
}

bool BuildingManager::ConsumeResources(const Building::BuildingLevelDB& buildingData, int Level) {
    // Other building types and levels out of range are refused without a tip.
    if (buildingType != BuildingType::Instant) return false;
    if (Level < 0 || Level >= buildingData.LevelCount()) return false;
    const Building::BuildingLevel& L = buildingData.buildingLevels[static_cast<size_t>(Level)];
    const ResourceManager* stocks = ResourceManager::_Instance;
    const float gold = stocks ? stocks->PlayeGold : 0, wood = stocks ? stocks->PlayeWood : 0,
                power = stocks ? stocks->PlayePower : 0;
    // The tests run in the order gold, wood, power and stop at the first shortage: a cost of 100
    // gold and 50 wood against stocks of 80 and 20 warns about gold alone.
    if (L.Gold != 0 && gold < static_cast<float>(L.Gold)) {
        Tip("金币不足，无法建造！");
        return false;
    }
    if (L.Wood != 0 && wood < static_cast<float>(L.Wood)) {
        Tip("木材不足，无法建造！");
        return false;
    }
    if (L.Power != 0 && power < static_cast<float>(L.Power)) {
        Tip("电力不足，无法建造！");
        return false;
    }
    return true;
}

int BuildingManager::CountOf(int buildingID) const {
    int count = 0;
    // Empty references and buildings without data are passed over.
    for (const auto& b : buildings)
        if (const Building::Building* building = b.Get();
            building && building->CurBuildingData && building->CurBuildingData->BuildingID == buildingID)
            ++count;
    return count;
}

bool BuildingManager::CheckBuildingAmountClamp(const Building::BuildingLevelDB& buildingData) const {
    // A ClampNumber of -1 means no limit. Otherwise one more must still fit: with a limit of 3,
    // two standing pass and three do not.
    if (buildingData.ClampNumber == -1) return true;
    return CountOf(buildingData.BuildingID) < buildingData.ClampNumber;
}

bool BuildingManager::Building(engine::Vector3 BuildingPosition, const Building::BuildingLevelDB& buildingLevelDB,
                               int BuildingLevel, engine::Vector3 Eulur) {
    if (BuildingLevel < 0 || BuildingLevel >= buildingLevelDB.LevelCount()) return false;
    const Building::BuildingLevel& L = buildingLevelDB.buildingLevels[static_cast<size_t>(BuildingLevel)];
    // The stock was checked when the card was released, but the confirm panel may stay open while the
    // player spends it elsewhere (a trade, an upgrade, a repair): a building the stock no longer covers
    // is not handed out for what is left.
    if (!Affords(L)) return false;
    const PoolManager* pools = PoolManager::Instace;
    if (!pools) return false;
    // A kind without a pool name is looked up by its BuildingID.
    engine::ObjectPool* pool = buildingLevelDB.PoolName.empty() ? pools->GetBuilding(buildingLevelDB.BuildingID)
                                                                : pools->GetPoolgByName(buildingLevelDB.PoolName);
    if (!pool) return false;
    // A copy still standing is never handed out again: recycling it would move a live building.
    if (pool->Count() >= pool->capacity() && pool->ActiveCount() >= pool->capacity()) return false;
    engine::GameObject* go =
        pool->Spawn(BuildingPosition, engine::Quaternion::Euler(buildingLevelDB.Rotate), &transform());
    if (!go) return false;
    // Replaces the kind's own Rotate used at the spawn; the two are not added together.
    go->transform().SetEulerAngles(Eulur);
    Building::Building* building = go->GetComponent<Building::Building>();
    // Nothing has been paid or listed yet, so switching the copy off is all there is to undo.
    if (!building) {
        go->SetActive(false);
        return false;
    }

    building->CurBuildingData = &buildingLevelDB;
    building->CurLevel = BuildingLevel;
    building->IsPreBuilding = false;
    building->CalculateBuildingValue();
    // Output is credited before the cost is taken: from 20 power, a level producing 10 and costing
    // 4 goes to 30 and then 26, if no cap cuts in.
    if (L.ProducePower != 0) Change(Resource::Power, static_cast<float>(L.ProducePower));
    if (L.ProduceHourse != 0) Change(Resource::Population, static_cast<float>(L.ProduceHourse));
    building->ActiveBuilding();
    if (auto* producer = dynamic_cast<Building::ResourceBuilding*>(building)) producer->OpenResource = true;
    // Payment waits until no early return is left, so a failed placement costs nothing.
    Spend(Resource::Gold, static_cast<float>(L.Gold));
    Spend(Resource::Wood, static_cast<float>(L.Wood));
    Spend(Resource::Power, static_cast<float>(L.Power));
    building->InitBuilding();
    building->AddNavObstacle();
    buildings.emplace_back(building);
    lastBuilt_ = building;
    ++TallyOf(buildingLevelDB).built;
    return true;
}

Building::Building* BuildingManager::LastBuilt() const { return lastBuilt_.Get(); }

bool BuildingManager::DestoryBuilding(Building::Building& building) {
    auto it = std::find(buildings.begin(), buildings.end(), &building);
    // Only a listed building settles the stocks, and erasing it makes sure a second call cannot
    // settle again. Gold and wood are not returned here.
    if (it != buildings.end()) {
        buildings.erase(it);
        // With PowerValue 4 and ProducePower 10 the stock gains 4 and then loses 10, a net loss of
        // 6 before any clamping.
        Change(Resource::Power, static_cast<float>(building.PowerValue));
        Change(Resource::Power, static_cast<float>(-building.CurrentLevel().ProducePower));
        if (building.CurBuildingData) ++TallyOf(*building.CurBuildingData).destroyed;
    }
    building.gameObject().SetActive(false);
    return false;
}

bool BuildingManager::RebackBuilding(Building::Building& building) {
    auto it = std::find(buildings.begin(), buildings.end(), &building);
    if (it != buildings.end()) {
        // Change returns what the stock really took: with room for 30, a refund of 50 is entered
        // as 30.
        const float gold = Change(Resource::Gold, static_cast<float>(building.GoldValue));
        const float wood = Change(Resource::Wood, static_cast<float>(building.WoodValue));
        ledger.goldRefunded += gold;
        ledger.woodRefunded += wood;
        Change(Resource::Power, static_cast<float>(building.PowerValue));
        Change(Resource::Power, static_cast<float>(-building.CurrentLevel().ProducePower));
        buildings.erase(it);
        if (building.CurBuildingData) ++TallyOf(*building.CurBuildingData).takenBack;
    }
    building.gameObject().SetActive(false);
    return true;
}

Building::Building* BuildingManager::GetBuilding(const Building::Building& building) const {
    for (const auto& b : buildings)
        if (b.Get() == &building) return b.Get();
    return nullptr;
}

void BuildingManager::UpLevelBuilding(Building::Building& building) { building.CompleteRepair(); }

BuildingManager::KindTally& BuildingManager::TallyOf(const Building::BuildingLevelDB& kind) {
    auto name = kindNames.find(kind.BuildingID);
    // A missing entry is created with zero counts. An ID without a name, say 7, is kept under "7",
    // and kinds with the same name share one tally.
    return tallies[name != kindNames.end() ? name->second : std::to_string(kind.BuildingID)];
}

float BuildingManager::Change(Resource type, float quantity) {
    ResourceManager* stocks = ResourceManager::_Instance;
    if (!stocks) return 0;
    // Even a change of nothing goes through the stock's clamp: a stock production pushed past its cap
    // comes back under it with the next payment or refund, whatever its amount.
    const float before = stocks->GetResourceNumber(type);
    stocks->ChangeResource(type, quantity);
    return stocks->GetResourceNumber(type) - before;
}

void BuildingManager::Spend(Resource type, float quantity) {
    // A payment of 30 goes in as -30, and the sign is turned back so the ledger gets 30. Stock
    // trimmed by the clamp in the same call counts as spent too.
    const float spent = -Change(type, -quantity);
    switch (type) {
    case Resource::Gold: ledger.goldSpent += spent; break;
    case Resource::Wood: ledger.woodSpent += spent; break;
    case Resource::Power: ledger.powerSpent += spent; break;
    case Resource::Population: break;
    }
}

// Acts on gold and wood alone; for power and population nothing changes. The whole quantity is
// entered in the ledger, since no clamp is applied here.
void BuildingManager::Produce(Resource type, float quantity) {
    ResourceManager* stocks = ResourceManager::_Instance;
    if (!stocks || quantity == 0) return;
    // Production goes past the cap; the next change brings the stock back under it.
    if (type == Resource::Gold) {
        stocks->PlayeGold += quantity;
        ledger.goldProduced += quantity;
    } else if (type == Resource::Wood) {
        stocks->PlayeWood += quantity;
        ledger.woodProduced += quantity;
    }
}

} // namespace Quarn::Manager
