/*
 * Shows the equipped gun's rounds as a row of icons. Each update reads the count from the gun
 * again through EquipController, so CurBulletAmount is a copy and not the source. UpdateBullet
 * redraws the whole row, while FireUpdateBullet switches off a single icon; both gather the icons
 * first if the list is still empty.
 */
#include "game/Ui/BulletShows.h"

#include "game/Controller/EquipController.h"
#include "game/Item/Gun.h"

namespace Quarn::Ui {

int BulletShows::MagazineRounds() const {
    const Controller::EquipController* equip = equipController.Get();
    const Item::Gun* gun = equip ? equip->EquipedGun.Get() : nullptr;
    return gun ? gun->BulletStack : 0;
}

void BulletShows::Start() {
    const Controller::EquipController* equip = equipController.Get();
    if (!equip || !equip->EquipedGun) {
        gameObject().SetActive(false);
    } else {
        gameObject().SetActive(true);
        CurBulletAmount = MagazineRounds();
    }
    Gather();
}

// The row may be refreshed by the equipment before its own first frame, so the icons are gathered on
// first need as well.
void BulletShows::Gather() {
    // Clearing first keeps a second gathering from listing icons twice. The row's own Image, if it
    // has one, is left out, since switching it off would hide the whole row.
    Bullets.clear();
    for (engine::Image* icon : gameObject().GetComponentsInChildren<engine::Image>(true))
        if (&icon->gameObject() != &gameObject()) Bullets.emplace_back(icon);
}

void BulletShows::ShowBulletAmount() {
    gameObject().SetActive(true);
    CurBulletAmount = MagazineRounds();
}

void BulletShows::HideBulletAmount() {
    gameObject().SetActive(false);
}

void BulletShows::UpdateBullet() {
    ShowBulletAmount();
    if (Bullets.empty()) Gather();
    for (size_t i = 0; i < Bullets.size(); ++i)
        if (engine::Image* icon = Bullets[i].Get())
            icon->gameObject().SetActive(static_cast<int>(i) < CurBulletAmount);
}

// Expects the gun to have taken the round off already: going from 30 to 29 hides Bullets[29], the
// thirtieth icon. A count beyond the icons switches none off.
void BulletShows::FireUpdateBullet() {
    ShowBulletAmount();
    if (Bullets.empty()) Gather();
    if (CurBulletAmount >= 0 && CurBulletAmount < static_cast<int>(Bullets.size()))
        if (engine::Image* icon = Bullets[static_cast<size_t>(CurBulletAmount)].Get())
            icon->gameObject().SetActive(false);
}

bool BulletShows::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "UpdateBullet")
        UpdateBullet();
    else if (name == "FireUpdateBullet")
        FireUpdateBullet();
    else if (name == "ShowBulletAmount")
        ShowBulletAmount();
    else if (name == "HideBulletAmount")
        HideBulletAmount();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
