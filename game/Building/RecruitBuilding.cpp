/*
 * Sells mercenaries and remembers which ones this building hired. The remembered list is what
 * limits hiring: dead or inactive hires stop counting, which frees their places. Hire makes all
 * its checks first, then pays, then creates the mercenary and starts its AI.
 */
#include "game/Building/RecruitBuilding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Terrain.h"
#include "game/Ai/QAIBase.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/ToolTipsUI.h"

#include <algorithm>

namespace Quarn::Building {
namespace {

void Tip(const char* text) {
    if (Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance) tips->ShowWarningUi(text);
}

bool Alive(const engine::GameObject* go) {
    // Pooled objects are inactive rather than gone, so a valid reference alone does not prove that
    // a hire lives.
    if (!go || !go->activeInHierarchy()) return false;
    const Ai::QAIBase* agent = go->GetComponent<Ai::QAIBase>();
    return agent && agent->CurAiState != Ai::AiState::Dead;
}

} // namespace

const RecruitLevel* RecruitBuilding::CurRecruitLevel() const {
    const auto* db = dynamic_cast<const RecruitBuildingDB*>(CurBuildingData);
    // The hiring list is separate from the building's levels and may be shorter, so it needs its
    // own range check.
    if (!db || CurLevel < 0 || CurLevel >= static_cast<int>(db->recruitLevels.size())) return nullptr;
    return &db->recruitLevels[static_cast<size_t>(CurLevel)];
}

void RecruitBuilding::InitBuilding() {
    Building::InitBuilding();
    hired_.clear();
}

int RecruitBuilding::HiredCount() const {
    // Counts without removing anything, by the same test Hire uses to prune.
    return static_cast<int>(std::count_if(hired_.begin(), hired_.end(),
                                          [](const engine::Ref<engine::GameObject>& m) { return Alive(m.Get()); }));
}

bool RecruitBuilding::Hire() {
    const auto* db = dynamic_cast<const RecruitBuildingDB*>(CurBuildingData);
    const RecruitLevel* L = CurRecruitLevel();
    Manager::BuildingManager* manager = Manager::BuildingManager::_Instance;
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    if (!db || !L || !manager || !stocks || IsDead || !ActiveTower) return false;
    const engine::Template* mercenary = scene().Templates().Find(db->MercenaryTemplate);
    if (!mercenary) return false;
    // Pruning must come before the size is compared: with a limit of 2 and one of two hires dead,
    // the list shrinks to 1 and a hire is allowed.
    std::erase_if(hired_, [](const engine::Ref<engine::GameObject>& m) { return !Alive(m.Get()); });
    if (static_cast<int>(hired_.size()) >= L->MaxHired) {
        Tip("雇佣兵已满，无法招募！");
        return false;
    }
    if (stocks->PlayeGold < static_cast<float>(L->HireGold)) {
        Tip("金币不足，无法招募！");
        return false;
    }
    // No refusal follows this point, so a refused hire costs nothing. A new check that can fail
    // belongs above it.
    manager->Spend(Manager::ResourceManager::ResourceType::Gold, static_cast<float>(L->HireGold));

    // The offset turns with the building: 0, 0, 3 on one turned half round lands at 0, 0, -3 from
    // its position. Terrain, when there is one, then replaces only the height.
    engine::Vector3 at = transform().position() + transform().rotation() * db->HireOffset;
    const Manager::GameManager* game = Manager::GameManager::Instance;
    if (const engine::GameObject* ground = game ? game->CurTerrain.Get() : nullptr)
        if (const auto* terrain = ground->GetComponent<engine::Terrain>()) at.y = terrain->SampleHeight(at);
    engine::GameObject& made = engine::Instantiate(scene(), *mercenary, at, transform().rotation());
    made.transform().SetPosition(at);
    if (auto* agent = made.GetComponent<Ai::QAIBase>()) {
        agent->InitAi(at);
        agent->ActiveAI = true;
    }
    // Without this entry the hire would not count towards the limit.
    hired_.emplace_back(&made);
    return true;
}

} // namespace Quarn::Building
