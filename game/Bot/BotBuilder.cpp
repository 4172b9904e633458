#include "game/Bot/BotBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/Bot/Screen.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Manager/BuildingManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/BuildingUiClick.h"

#include <cmath>

namespace Quarn::Bot {
namespace {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

// Where the towers go around the spot held, in metres: close enough to cover it, far enough apart, and
// on the side of the screen the menu leaves free (it covers the left).
constexpr Vector3 kSpots[] = {{4.5f, 0, 2.5f}, {4.5f, 0, -2.5f}, {1, 0, 4}, {1, 0, -4.5f},
                              {7, 0, 0},       {3, 0, 5},        {3, 0, -5.5f}, {-1, 0, 5}};
constexpr int kSpotCount = sizeof(kSpots) / sizeof(kSpots[0]);
// Pixels the finger moves a frame while it drags a card out: a quick, steady swipe.
constexpr float kDragStep = 40;
// Frames of calm before a new build or upgrade, so that one is not started between two creatures.
constexpr int kCalmFrames = 90;
// Nearby places tried under one drag before the finger is lifted on a blocked spot.
constexpr int kSearches = 12;
// Spots refused this many times in all stop the building for the game.
constexpr int kMaxFailures = 8;

bool Calm(int& idleFor, bool calm) {
    idleFor = calm ? idleFor + 1 : 0;
    return idleFor >= kCalmFrames;
}

} // namespace

bool BotBuilder::Affordable(int gold, int wood, int power) const {
    const Manager::ResourceManager* r = Manager::ResourceManager::_Instance;
    return r && r->PlayeGold >= gold && r->PlayeWood >= wood && r->PlayePower >= power;
}

bool BotBuilder::TapNamed(engine::Scene& scene, const char* panel, const char* name) {
    // Searched inside its panel: a building's model may have a part of the same name.
    engine::GameObject* within = FindNamed(scene, panel);
    engine::GameObject* go = within ? FindNamed(within->transform(), name) : nullptr;
    const auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !Shown(rect)) return false;
    Tap(Place(*rect).centre);
    return true;
}

void BotBuilder::Tap(Vector2 at) {
    Input::TouchDown(kFinger, at);
    Input::TouchUp(kFinger, at);
}

void BotBuilder::Next(Step step, int wait) {
    step_ = step;
    wait_ = wait;
}

std::vector<Building::Building*> BotBuilder::OwnTowers(engine::Scene& scene) const {
    std::vector<Building::Building*> towers;
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kKind) : nullptr;
    for (Building::Building* b : scene.FindObjectsOfType<Building::Building>(false))
        if (b->CurBuildingData == kind && !b->IsPreBuilding && !b->IsDead) towers.push_back(b);
    return towers;
}

bool BotBuilder::StartBuild(engine::Scene& scene, Vector3 home) {
    if (failures_ >= kMaxFailures || static_cast<int>(OwnTowers(scene).size()) >= kTowers) return false;
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kKind) : nullptr;
    if (!kind || kind->buildingLevels.empty()) return false;
    const Building::BuildingLevel& first = kind->buildingLevels[0];
    if (!Affordable(first.Gold, first.Wood, first.Power)) return false;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const Vector3 screen = camera->WorldToScreenPoint(home + kSpots[spot_ % kSpotCount]);
    const Vector2 size = Input::screenSize();
    if (screen.z <= 0 || screen.x < size.x * 0.35f || screen.x > size.x * 0.95f || screen.y < size.y * 0.1f ||
        screen.y > size.y * 0.9f) {
        // Out of the part of the screen a card can be dragged to (the menu covers the left): another spot.
        ++spot_;
        ++failures_;
        return false;
    }
    dragTo_ = {screen.x, screen.y};
    countBefore_ = static_cast<int>(OwnTowers(scene).size());
    // The button opens the menu and closes it again: it is tapped only when the menu is shut.
    if (engine::GameObject* menu = FindNamed(scene, "BuildingUi"); !(menu && menu->activeInHierarchy()))
        if (!TapNamed(scene, "BuildingScreens", "BuildButton")) return false;
    Next(Step::OpenMenu, 15);
    return true;
}

bool BotBuilder::StartUpgrade(engine::Scene& scene) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    for (Building::Building* b : OwnTowers(scene)) {
        if (b->AtLastLevel()) continue;
        const Building::BuildingLevel& next = b->CurBuildingData->buildingLevels[static_cast<size_t>(b->CurLevel + 1)];
        if (!Affordable(next.Gold, next.Wood, next.Power)) continue;
        const Vector3 s = camera->WorldToScreenPoint(b->transform().position() + Vector3{0, 1, 0});
        const Vector2 size = Input::screenSize();
        // Clear of the sticks at the bottom and the buttons at the top, as a thumb would tap it.
        if (s.z <= 0 || s.x < size.x * 0.3f || s.x > size.x * 0.75f || s.y < size.y * 0.4f || s.y > size.y * 0.85f)
            continue;
        upgrading_ = b;
        levelBefore_ = b->CurLevel;
        // A tap on the world is a press on one frame and a release on the next, as a finger makes it.
        fingerAt_ = {s.x, s.y};
        Input::TouchDown(kFinger, fingerAt_);
        Next(Step::ReleaseTower, 1);
        return true;
    }
    return false;
}

bool BotBuilder::Feed(engine::Scene& scene, Vector3 home, bool calm) {
    if (wait_ > 0) {
        --wait_;
        return step_ != Step::Idle;
    }
    switch (step_) {
    case Step::Idle:
        if (!Calm(idleFor_, calm)) return false;
        idleFor_ = 0;
        return StartBuild(scene, home) || StartUpgrade(scene);
    case Step::OpenMenu:
        if (!TapNamed(scene, "BuildingUi", "Turret")) {
            ++failures_;
            Next(Step::CloseMenu, 0);
            return true;
        }
        Next(Step::ChoosePage, 15);
        return true;
    case Step::ChoosePage: {
        const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
        const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kKind) : nullptr;
        Ui::BuildingUiClick* card = nullptr;
        for (Ui::BuildingUiClick* c : scene.FindObjectsOfType<Ui::BuildingUiClick>(false))
            if (c->buildingData == kind) card = c;
        const engine::RectTransform* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) {
            ++failures_;
            Next(Step::CloseMenu, 0);
            return true;
        }
        card_ = card;
        searches_ = 0;
        fingerAt_ = Place(*rect).centre;
        Input::TouchDown(kFinger, fingerAt_);
        Next(Step::Drag, 1);
        return true;
    }
    case Step::Drag: {
        const Vector2 way = dragTo_ - fingerAt_;
        const float left = way.Magnitude();
        if (left > 0.5f) {
            fingerAt_ += left > kDragStep ? way * (kDragStep / left) : way;
            Input::TouchMove(kFinger, fingerAt_);
            return true;
        }
        const Ui::BuildingUiClick* card = card_.Get();
        if (card && card->isDragging() && !card->canBuilding() && searches_ < kSearches) {
            // Blocked under the finger: a little further round a widening circle.
            ++searches_;
            const float angle = static_cast<float>(searches_) * 2.4f;
            const float reach = 20.0f + 6.0f * static_cast<float>(searches_);
            dragTo_ = fingerAt_ + Vector2{std::cos(angle), std::sin(angle)} * reach;
            return true;
        }
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::Confirm, 10);
        return true;
    }
    case Step::Confirm:
        // Refused (the spot, the limit or the stocks), the preview is gone and a tip says why.
        if (!TapNamed(scene, "ConfirmBuilding", "Confirm")) {
            ++failures_;
            ++spot_;
        }
        Next(Step::CloseMenu, 15);
        return true;
    case Step::CloseMenu: {
        const int now = static_cast<int>(OwnTowers(scene).size());
        if (now > countBefore_) {
            built_ += now - countBefore_;
            ++spot_;
        }
        countBefore_ = now;
        if (engine::GameObject* menu = FindNamed(scene, "BuildingUi"); menu && menu->activeInHierarchy())
            if (engine::GameObject* close = FindNamed(menu->transform(), "Close"))
                if (const auto* rect = close->GetComponent<engine::RectTransform>()) Tap(Place(*rect).centre);
        Next(Step::Idle, 10);
        return true;
    }
    case Step::ReleaseTower:
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::SelectTower, 15);
        return true;
    case Step::SelectTower:
        if (!TapNamed(scene, "BuildingDetails", "UpLevelButton")) {
            Next(Step::CloseDetails, 0);
            return true;
        }
        Next(Step::CloseDetails, 15);
        return true;
    case Step::CloseDetails: {
        if (const Building::Building* b = upgrading_.Get(); b && b->CurLevel > levelBefore_) ++upgrades_;
        upgrading_ = nullptr;
        if (engine::GameObject* panel = FindNamed(scene, "BuildingDetails"); panel && panel->activeInHierarchy())
            if (engine::GameObject* close = FindNamed(panel->transform(), "Close"))
                if (const auto* rect = close->GetComponent<engine::RectTransform>()) Tap(Place(*rect).centre);
        Next(Step::Idle, 10);
        return true;
    }
    }
    return false;
}

} // namespace Quarn::Bot
