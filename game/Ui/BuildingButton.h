#pragma once
// The HUD's build button and the shell of the building menu: opening shows the page selector and hides
// the sticks, closing scrolls the card lists back to the top and gives the sticks back.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Animator;
class ScrollRect;
} // namespace engine

namespace Quarn::Ui {

class BuildingUiDetail;

class BuildingButton : public engine::Component {
public:
    engine::Ref<engine::GameObject> FocusButton, BuildingUi, SelectUi;
    // The three pages: base buildings, turrets, walls.
    engine::Ref<engine::GameObject> BaseBuildingUi, TurretBuildingUi, WallBuildingUi;
    engine::Ref<Quarn::Ui::BuildingUiDetail> uiDetail;
    engine::Ref<engine::ScrollRect> scrollRect1, scrollRect2, scrollRect3;
    // The move and aim sticks, hidden while the menu is open.
    engine::Ref<engine::GameObject> InputUi;
    // Bool parameter "Open": the button's attention animation (the tutorial sets it).
    engine::Ref<engine::Animator> BuildingButtonAnimator;
    std::string SelectSound;

    void PressButton();
    void Close();
    void CloseBuildingButtonAnimator();
    void RestScrollRect();
    void PlayUiSound();
    // The page selector's tabs: shows one page and hides the other two and the description box.
    void ShowPage(int page);

    bool IsOpen() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Update() override;
};

} // namespace Quarn::Ui
