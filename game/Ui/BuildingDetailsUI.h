#pragma once
// The details panel of a tapped building: name, icon, health, the tower rows (attack, interval,
// range), the upgrade cost or the last-level mark, the take-back refund, and the repair prompt.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Animator;
class Image;
class Slider;
class Text;
} // namespace engine
namespace Quarn::Building {
class Building;
}

namespace Quarn::Ui {

class BuildingDetailsUI : public engine::Component {
public:
    engine::Ref<engine::Text> BuildingName, BuildingDefense, BuildingAttack, BuildingAttackCD, UpLevelGold,
        UpLevelWood, ReBackGold, ReBackWood, CurDefense, AttackRange;
    engine::Ref<engine::Slider> DefenseSlider;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> MaxLevelButton, UpLevelButton;
    engine::Ref<engine::GameObject> AttackGroup, AttackCDGroup, AttackRangeGroup;
    // RepairIcon carries an animator with the bool "Repair".
    engine::Ref<engine::GameObject> RepairTitle, RepairIcon;
    std::string RepairSound;

    void UpdateUi(Quarn::Building::Building& building);
    void RepairBuild();

    Quarn::Building::Building* curBuilding() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    engine::Ref<Quarn::Building::Building> CurBuilding;
};

} // namespace Quarn::Ui
