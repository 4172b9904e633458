#include "game/Level/PlayerSummary.h"

#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Item/Gun.h"
#include "game/Item/ItemCatalogue.h"

#include <cmath>

namespace Quarn::Level {

namespace {
// Rounded so that the text is the same on every run.
double Rounded(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
} // namespace

void AddPlayerSummary(const engine::Scene& scene, nlohmann::ordered_json& summary) {
    const auto* vitals = scene.FindObjectOfType<Controller::QCharacterController>(true);
    if (!vitals) return;
    nlohmann::ordered_json p;
    p["alive"] = !vitals->isDead;
    p["health"] = Rounded(vitals->CurHealth);
    p["stamina"] = Rounded(vitals->CurStamina);
    const engine::Vector3 at = vitals->transform().position();
    p["position"] = {Rounded(at.x), Rounded(at.y), Rounded(at.z)};
    const auto* equip = vitals->GetComponent<Controller::EquipController>();
    const Item::Gun* gun = equip ? equip->EquipedGun.Get() : nullptr;
    if (gun && gun->weaponDB) {
        p["gun"] = std::string(Item::ItemCatalogue::Shared().IdOf(gun->weaponDB));
        p["magazine"] = gun->BulletStack;
    } else {
        p["gun"] = nullptr;
        p["magazine"] = nullptr;
    }
    summary["player"] = std::move(p);
}

} // namespace Quarn::Level
