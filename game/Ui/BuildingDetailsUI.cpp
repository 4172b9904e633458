/*
 * Fills the details panel from a building's current level data and carries out its repair and
 * hiring buttons. UpdateUi remembers the building it was given, and both buttons act on that one,
 * so it has to run before they can do anything. Each button checks that the building still stands
 * and hides the panel if it does not. A successful hire runs UpdateUi again to refresh the
 * numbers.
 */
#include "game/Ui/BuildingDetailsUI.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Building/Building.h"
#include "game/Building/RecruitBuilding.h"
#include "game/Building/TowerBuildingDB.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/DetailUI.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/Ui/UiNumbers.h"

namespace Quarn::Ui {
namespace {

void Write(const engine::Ref<engine::Text>& label, const std::string& s) {
    if (engine::Text* t = label.Get()) t->SetText(s);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

} // namespace

Quarn::Building::Building* BuildingDetailsUI::curBuilding() const {
    return CurBuilding.Get();
}

void BuildingDetailsUI::UpdateUi(Quarn::Building::Building& building) {
    const Quarn::Building::BuildingLevelDB* data = building.CurBuildingData;
    // Levels count from 0, so with three levels only 0 to 2 pass. A refused building leaves the
    // panel's texts and the remembered building as they were.
    if (!data || building.CurLevel < 0 || building.CurLevel >= data->LevelCount()) return;
    CurBuilding = building;
    const size_t level = static_cast<size_t>(building.CurLevel);
    const Quarn::Building::BuildingLevel& L = data->buildingLevels[level];
    if (engine::Image* icon = image.Get()) icon->SetSprite(engine::SpriteRegistry::Find(L.BuildingIcon));
    Write(BuildingName, L.BuildingName);
    Write(BuildingDefense, ShortFloat(L.Health));
    // Current health is written as a whole number over the level's full health.
    Write(CurDefense, WholeNumber(building.CurHealth) + "/" + ShortFloat(L.Health));
    // The bar takes a fraction: 150 health of 200 gives 0.75. A level with no health gives 0
    // instead of dividing by zero.
    if (engine::Slider* s = DefenseSlider.Get()) s->SetValueWithoutNotify(L.Health > 0 ? building.CurHealth / L.Health : 0);

    // Only tower data has attack rows. They are kept in a list of their own, which may be shorter
    // than the general levels, so its size is checked before indexing.
    const auto* tower = dynamic_cast<const Quarn::Building::TowerBuildingDB*>(data);
    const bool towerRows = tower && level < tower->towerBuildingLevels.size();
    SetActive(AttackGroup, towerRows);
    SetActive(AttackCDGroup, towerRows);
    SetActive(AttackRangeGroup, towerRows);
    if (towerRows) {
        const Quarn::Building::TowerBuildingLevel& t = tower->towerBuildingLevels[level];
        Write(BuildingAttack, ShortFloat(t.Attack));
        Write(BuildingAttackCD, ShortFloat(t.AttackCD));
        Write(AttackRange, ShortFloat(t.AttackRange));
    }

    // With three levels, level 2 is the last. Below it the price comes from the next entry, so a
    // building at level 0 shows the costs stored in level 1. At the last level its own entry is
    // used, which keeps the index in range.
    const bool last = building.CurLevel + 1 >= data->LevelCount();
    const Quarn::Building::BuildingLevel& costs = last ? L : data->buildingLevels[level + 1];
    Write(UpLevelGold, std::to_string(costs.Gold));
    Write(UpLevelWood, std::to_string(costs.Wood));
    SetActive(MaxLevelButton, last);
    SetActive(UpLevelButton, !last);

    // The repair prompt and its icon appear only below the level's full health.
    const bool damaged = building.CurHealth < L.Health;
    SetActive(RepairTitle, damaged);
    SetActive(RepairIcon, damaged);
    if (engine::GameObject* icon = RepairIcon.Get())
        if (auto* animator = icon->GetComponent<engine::Animator>();
            animator && animator->GetBool("Repair") != building.Repairing)
            animator->SetBool("Repair", building.Repairing);

    Write(ReBackGold, std::to_string(building.GoldValue));
    Write(ReBackWood, std::to_string(building.WoodValue));

    const auto* recruit = dynamic_cast<const Quarn::Building::RecruitBuilding*>(&building);
    // The hiring row needs both a recruit building and a current recruit level; otherwise it stays
    // hidden.
    const Quarn::Building::RecruitLevel* hiring = recruit ? recruit->CurRecruitLevel() : nullptr;
    SetActive(RecruitGroup, hiring != nullptr);
    if (hiring) {
        Write(RecruitGold, std::to_string(hiring->HireGold));
        Write(RecruitCount, std::to_string(recruit->HiredCount()) + "/" + std::to_string(hiring->MaxHired));
    }
}

void BuildingDetailsUI::Recruit() {
    // The cast gives null for a forgotten building and for one that cannot hire, and both hide the
    // panel.
    auto* recruit = dynamic_cast<Quarn::Building::RecruitBuilding*>(CurBuilding.Get());
    if (!recruit || !DetailUI::Standing(recruit)) {
        gameObject().SetActive(false);
        return;
    }
    if (!recruit->Hire()) {
        if (DetailUI* hub = DetailUI::Instance) hub->PlayWaringSound();
        return;
    }
    scene().Service<engine::AudioManager>().Play(RecruitSound);
    // Redraws the panel so the count of hires includes the new one.
    UpdateUi(*recruit);
}

void BuildingDetailsUI::RepairBuild() {
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    // Wood is checked before the building, so with none in stock the player gets the tip even if
    // the building is gone.
    if (!stocks || stocks->PlayeWood <= 0) {
        if (ToolTipsUI* tips = ToolTipsUI::Instance) tips->ShowWarningUi("您的木材不足!无法修理！");
        if (DetailUI* hub = DetailUI::Instance) hub->PlayWaringSound();
        return;
    }
    Quarn::Building::Building* b = CurBuilding.Get();
    // The panel may outlive its building by a frame: a destroyed or taken-back one is never repaired.
    if (!DetailUI::Standing(b)) {
        gameObject().SetActive(false);
        return;
    }
    scene().Service<engine::AudioManager>().Play(RepairSound);
    // The prompt goes at once, without waiting for the next UpdateUi.
    SetActive(RepairTitle, false);
    b->RepairBuilding();
}

bool BuildingDetailsUI::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "RepairBuild")
        RepairBuild();
    else if (name == "Recruit")
        Recruit();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
