#pragma once
// The details panel of a tapped building: name, icon, health, the tower rows (attack, interval,
// range), the upgrade cost or the last-level mark, the take-back refund, the repair prompt, and for a
// recruit building the hiring row (price, hires alive of the most allowed, and its button).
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
    // Shown for recruit buildings only.
    engine::Ref<engine::GameObject> RecruitGroup;
    engine::Ref<engine::Text> RecruitGold, RecruitCount;
    std::string RecruitSound;

    void UpdateUi(Quarn::Building::Building& building);
    void RepairBuild();
    // The hiring row's button: hires a mercenary at the shown recruit building (its tip on refusal).
    void Recruit();

    Quarn::Building::Building* curBuilding() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    engine::Ref<Quarn::Building::Building> CurBuilding;
};

} // namespace Quarn::Ui
