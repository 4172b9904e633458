#pragma once
// Decides whether a building may be built (resources, per-kind limit), creates it from its pool, pays
// for it, keeps the list of placed buildings and settles the stocks when one is destroyed or taken
// back. It also holds the placement preview's shared material, tints and layer masks.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/Manager/BuildingType.h"
#include "game/Resource/ResourceManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
}
namespace Quarn::Building {
class Building;
class BuildingLevelDB;
struct BuildingLevel;
} // namespace Quarn::Building

namespace Quarn::Manager {

class BuildingManager : public engine::Component {
public:
    static inline BuildingManager* _Instance = nullptr;

    BuildingManager();
    ~BuildingManager() override;

    BuildingType buildingType = BuildingType::Instant;
    // The placed buildings in order of placement; buildings standing in the scene from the start are not
    // in it.
    std::vector<engine::Ref<Building::Building>> buildings;
    std::shared_ptr<engine::Material> ShowBuildingMaterial;
    engine::Color CanBuildingColor{0.3f, 1.0f, 0.4f, 0.55f};
    engine::Color CantBuildingColor{1.0f, 0.25f, 0.2f, 0.55f};
    engine::LayerMask GroundLayerMask;
    engine::LayerMask ObstaclesLayerMask;
    engine::LayerMask AutoAlignLayer;

    // Whether the player can pay for level `Level` of the kind; tips the first missing resource. Takes
    // nothing.
    bool ConsumeResources(const Building::BuildingLevelDB& buildingData, int Level);
    bool CheckBuildingAmountClamp(const Building::BuildingLevelDB& buildingData) const;
    // Creates, pays for and registers a building at `BuildingPosition`, turned to `Eulur` (degrees).
    bool Building(engine::Vector3 BuildingPosition, const Building::BuildingLevelDB& buildingLevelDB,
                  int BuildingLevel, engine::Vector3 Eulur);
    // The newest building placed by Building, or null.
    Building::Building* LastBuilt() const;
    bool DestoryBuilding(Building::Building& building);
    bool RebackBuilding(Building::Building& building);
    Building::Building* GetBuilding(const Building::Building& building) const;
    void UpLevelBuilding(Building::Building& building);

    // How many of a kind stand now.
    int CountOf(int buildingID) const;

    // What the base did with the stocks, measured as the stocks actually changed (caps included).
    struct Ledger {
        double goldSpent = 0, woodSpent = 0, powerSpent = 0;
        double goldProduced = 0, woodProduced = 0;
        double goldRefunded = 0, woodRefunded = 0;
        double goldTraded = 0, woodTraded = 0; // net gains through the store, negative when paid
        double goldAtStart = 0, woodAtStart = 0; // the stocks when the manager started
    };
    struct KindTally {
        int built = 0, upgraded = 0, repaired = 0, destroyed = 0, takenBack = 0;
        int kills = 0; // creatures this kind's towers finished off
    };
    Ledger ledger;
    // By kind name, for the summary.
    std::map<std::string, KindTally, std::less<>> tallies;
    // The kind names by BuildingID, set by the level.
    std::map<int, std::string> kindNames;

    KindTally& TallyOf(const Building::BuildingLevelDB& kind);
    // Stock changes made by the base, so the ledger sees them: returns what actually changed.
    float Change(ResourceManager::ResourceType type, float quantity);
    void Spend(ResourceManager::ResourceType type, float quantity);
    void Produce(ResourceManager::ResourceType type, float quantity);

protected:
    void Start() override;

private:
    // Whether the stocks cover level L's cost (the same test as ConsumeResources, without its tips).
    static bool Affords(const Building::BuildingLevel& L);
    engine::Ref<Building::Building> lastBuilt_;
};

} // namespace Quarn::Manager
