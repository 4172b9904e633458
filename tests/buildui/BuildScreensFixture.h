/*
 * Builds a playable scene and drives its building menu through the same Input state the game
 * reads. Gestures narrow down from DropCard through Drag and Tap to Frame, which places the touch
 * and then steps the scene. Screen resolves element paths for Shown and At, while OnScreen turns
 * world points into pixels, so that both can be fed to a gesture. The accessors dereference
 * instances found in the built level, so they are usable only after it exists. Input outlives a
 * test, which is why it is reset at both ends.
 */
#pragma once
// The default level with its building screens, the waves stopped and the player invincible, and
// helpers that touch the screen as a player's finger does: taps and drags in screen pixels, one frame
// per step.
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Controller/QCharacterController.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/BaseBuildingUi.h"
#include "game/Ui/BuildingButton.h"
#include "game/Ui/BuildingUiClick.h"
#include "game/Ui/DetailUI.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

#include <functional>
#include <string>

namespace buildui_test {

class BuildScreens : public testing_support::SceneFixture {
protected:
    // The content root and screen size are set before the level is built from them, and the size
    // after Reset so that it stands.
    explicit BuildScreens(engine::Vector2 screen = {1920, 1080}) {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        engine::Input::Reset();
        engine::Input::SetScreenSize(screen);
        {
            // The inner block closes the build scope before the first frame is stepped.
            engine::Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        // Cleared before any frame runs, so no scheduled wave gets a chance to start.
        if (auto* director = scene().FindObjectOfType<Quarn::Spawn::WaveDirector>()) director->schedule.clear();
        // Landing runs frames through Step, so whatever must be off by then belongs above this
        // line.
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        player->GetComponent<Quarn::Controller::QCharacterController>()->OpenInvincible = true;
        Step(2);
    }
    // A test may end with a finger still held; this keeps it from reaching the next one.
    ~BuildScreens() override { engine::Input::Reset(); }

    Quarn::Ui::DetailUI& hub() { return *Quarn::Ui::DetailUI::Instance; }
    Quarn::Ui::BuildingButton& menu() { return *scene().FindObjectOfType<Quarn::Ui::BuildingButton>(); }
    Quarn::Manager::BuildingManager& manager() { return *Quarn::Manager::BuildingManager::_Instance; }
    Quarn::Manager::ResourceManager& stocks() { return *Quarn::Manager::ResourceManager::_Instance; }
    // Returns the live data, not a copy: a test that changes a field, such as the pool name, must
    // put it back before using the kind normally. An unknown name throws.
    Quarn::Building::BuildingLevelDB& kind(std::string_view name) {
        const auto* k = scene().Service<Quarn::Building::BuildingCatalogue>().Find(name);
        if (!k) throw std::runtime_error("no building kind " + std::string(name));
        return *k->data;
    }
    void SetStocks(float gold, float wood, float power) {
        stocks().PlayeGold = gold;
        stocks().PlayeWood = wood;
        stocks().PlayePower = power;
    }
    std::string LastTip() const { return Quarn::Ui::ToolTipsUI::Instance->LastInfo; }
    // Compared before and after an action, this reveals a new tip even when its text equals the
    // last one.
    int TipCount() const { return Quarn::Ui::ToolTipsUI::Instance->ShownCount; }

    // An element of the screens by its path, shown or not.
    engine::GameObject* Screen(const std::string& path) {
        engine::GameObject* root = scene().Find("BuildingScreens");
        engine::Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    // False for a missing element as well as for one hidden by itself or by a parent.
    bool Shown(const std::string& path) {
        engine::GameObject* go = Screen(path);
        return go && go->activeInHierarchy();
    }
    // The centre of a screen element in pixels.
    engine::Vector2 At(const std::string& path) {
        engine::GameObject* go = Screen(path);
        if (!go) throw std::runtime_error("no screen element " + path);
        // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 40) and (300, 80) give
        // (200, 60).
        auto c = go->GetComponent<engine::RectTransform>()->GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // Uses the camera as it stands now, so a point kept across frames goes stale if the camera
    // moves.
    engine::Vector2 OnScreen(engine::Vector3 world) {
        engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    engine::Vector3 PlayerAt() const { return player->transform().position(); }

    // The touch is fed between BeginFrame and Step so that the scene's update sees it. With no
    // argument the fingers stay as they are.
    void Frame(const std::function<void()>& feed = [] {}) {
        engine::Input::BeginFrame();
        feed();
        Step();
    }
    // Press and release fall in separate frames, with the scene stepped after both.
    void Tap(engine::Vector2 p, int finger = 0) {
        Frame([&] { engine::Input::TouchDown(finger, p); });
        Frame([&] { engine::Input::TouchUp(finger, p); });
    }
    void Tap(const std::string& path) { Tap(At(path)); }
    // Finger down at `from`, then `steps` frames of movement to `to`; lifted there unless `hold`.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 12, bool hold = false, int finger = 0) {
        // The press takes its own frame, so movement starts at i = 1 and ends exactly on `to`.
        // From x 100 to 220 in 12 steps moves 10 pixels a frame, 14 frames in all with the lift.
        // After `hold` the caller must send the TouchUp.
        Frame([&] { engine::Input::TouchDown(finger, from); });
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Frame([&] { engine::Input::TouchMove(finger, from + (to - from) * t); });
        }
        if (!hold) Frame([&] { engine::Input::TouchUp(finger, to); });
    }

    // Opens the menu on a page: 0 base buildings, 1 turrets, 2 walls.
    void OpenPage(int page) {
        // The button toggles the menu, so tapping it while open would close it.
        if (!menu().IsOpen()) Tap("BuildButton");
        const char* tabs[] = {"Base", "Turret", "Wall"};
        Tap(std::string("BuildingUi/SelectUi/") + tabs[page]);
    }
    Quarn::Ui::BuildingUiClick& Card(int page, const std::string& kindName) {
        const char* pages[] = {"BaseBuildingUi", "TurretBuildingUi", "WallBuildingUi"};
        auto* ui = Screen(std::string("BuildingUi/") + pages[page])->GetComponent<Quarn::Ui::BaseBuildingUi>();
        // Matches by the address of the kind's shared data, so the card need not be visible or
        // carry the name.
        for (const auto& c : ui->buildingUiClicks)
            if (c->buildingData == &kind(kindName)) return *c.Get();
        throw std::runtime_error("no card for " + kindName);
    }
    engine::Vector2 CardAt(Quarn::Ui::BuildingUiClick& card) {
        auto c = card.GetComponent<engine::RectTransform>()->GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // Drags a card out of the menu onto the ground at `world` and lets go.
    void DropCard(int page, const std::string& kindName, engine::Vector3 world, bool hold = false) {
        // The page is opened first so that the card is on show when its position is read and
        // pressed.
        OpenPage(page);
        Drag(CardAt(Card(page, kindName)), OnScreen(world), 16, hold);
    }

    // Not owned; the constructor takes it from the game manager once the level is built.
    engine::GameObject* player = nullptr;
};

} // namespace buildui_test
