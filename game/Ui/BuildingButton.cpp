/*
 * Opens and closes the building menu by switching whole objects on and off, with the active flag
 * of BuildingUi as the only record of whether it is open. A press toggles the menu, tabs swap its
 * pages, and the per-frame update closes it once the screens stop taking taps. The sticks in
 * InputUi are switched opposite to the menu, so each way of closing has to bring them back.
 */
#include "game/Ui/BuildingButton.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "game/Ui/BuildingUiDetail.h"
#include "game/Ui/DetailUI.h"

namespace Quarn::Ui {
namespace {

// An unset or expired reference is skipped, so a menu missing one of its parts still works with
// the rest.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

void SetActive(const engine::Ref<BuildingUiDetail>& detail, bool on) {
    if (BuildingUiDetail* d = detail.Get()) d->gameObject().SetActive(on);
}

} // namespace

// Reads the object's own flag, so a missing menu counts as closed.
bool BuildingButton::IsOpen() const {
    const engine::GameObject* menu = BuildingUi.Get();
    return menu && menu->activeSelf();
}

void BuildingButton::PressButton() {
    PlayUiSound();
    if (IsOpen()) {
        // The lists go back to the top here, so the next opening starts at the first card.
        RestScrollRect();
        SetActive(FocusButton, false);
        SetActive(BuildingUi, false);
        SetActive(TurretBuildingUi, false);
        SetActive(InputUi, true);
    } else {
        // Nothing opens behind the fade or over a dead player.
        if (!DetailUI::TakesTaps()) return;
        SetActive(FocusButton, true);
        SetActive(BuildingUi, true);
        SetActive(SelectUi, true);
        SetActive(BaseBuildingUi, false);
        SetActive(TurretBuildingUi, false);
        SetActive(uiDetail, false);
        SetActive(InputUi, false);
    }
    // Both branches need the wall page hidden: opening shows the selector first, with no page
    // chosen.
    SetActive(WallBuildingUi, false);
}

void BuildingButton::Close() {
    PlayUiSound();
    SetActive(BuildingUi, false);
    SetActive(FocusButton, false);
    SetActive(uiDetail, false);
    SetActive(WallBuildingUi, false);
    RestScrollRect();
    SetActive(InputUi, true);
}

void BuildingButton::CloseBuildingButtonAnimator() {
    if (engine::Animator* a = BuildingButtonAnimator.Get()) a->SetBool("Open", false);
}

void BuildingButton::RestScrollRect() {
    for (const engine::Ref<engine::ScrollRect>& r : {scrollRect1, scrollRect2, scrollRect3})
        if (engine::ScrollRect* s = r.Get()) s->SetVerticalNormalizedPosition(1);
}

void BuildingButton::PlayUiSound() {
    scene().Service<engine::AudioManager>().Play(SelectSound);
}

// At most one comparison holds, so page 1 shows only the turrets, and a number outside 0 to 2
// hides all three pages. The description box goes too, as it described a card of the page being
// left.
void BuildingButton::ShowPage(int page) {
    PlayUiSound();
    SetActive(BaseBuildingUi, page == 0);
    SetActive(TurretBuildingUi, page == 1);
    SetActive(WallBuildingUi, page == 2);
    SetActive(uiDetail, false);
}

void BuildingButton::Update() {
    // The menu folds away when the fade begins or the player dies, and gives the sticks back.
    if (IsOpen() && !DetailUI::TakesTaps()) Close();
}

bool BuildingButton::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "PressButton")
        PressButton();
    else if (name == "Close")
        Close();
    else if (name == "CloseBuildingButtonAnimator")
        CloseBuildingButtonAnimator();
    else if (name == "RestScrollRect")
        RestScrollRect();
    else if (name == "PlayUiSound")
        PlayUiSound();
    else if (name == "ShowPage") {
        // A message without an int argument changes nothing but still counts as handled.
        if (const int* page = std::get_if<int>(&arg)) ShowPage(*page);
    } else
        return false;
    return true;
}

} // namespace Quarn::Ui
