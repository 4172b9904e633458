/*
 * Takes a snapshot of the player's state from the scene and stores it as one JSON object under
 * "player" in the summary. The character is looked up first, then the equipment on the same
 * object, then the crates across the whole scene. Everything is gathered in a local object that is
 * moved in by the last statement, so the summary stays untouched when there is no character.
 */
#include "game/Level/PlayerSummary.h"

#include "engine/core/Scene.h"
#include "game/CanInteractive/LootBox.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Item/Gun.h"
#include "game/Item/ItemEntity.h"
#include "game/Item/ItemCatalogue.h"

#include <cmath>

namespace Quarn::Level {

namespace {
// Rounded so that the text is the same on every run.
double Rounded(double v) {
    // Three decimals are kept: 1.23456 is scaled to 1234.56, rounded to 1235 and stored as 1.235.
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
    // A gun without weaponDB is reported as no gun, because its catalogue key can only be looked
    // up through that field.
    if (gun && gun->weaponDB) {
        p["gun"] = std::string(Item::ItemCatalogue::Shared().IdOf(gun->weaponDB));
        p["magazine"] = gun->BulletStack;
    } else {
        p["gun"] = nullptr;
        p["magazine"] = nullptr;
    }
    // What is worn, by place, and how many of the loot crates have been searched.
    nlohmann::ordered_json worn = nlohmann::ordered_json::array();
    // Empty places are skipped, so an entry's index does not tell which place it came from; only
    // the order is fixed.
    if (equip)
        for (const Item::ItemEntityPtr* slot : {&equip->HeadArmor, &equip->FaceArmor, &equip->BodyArmor, &equip->TopsArmor,
                                                &equip->HandArmor, &equip->LegArmor, &equip->ShoesArmor,
                                                &equip->KnapsackArmor})
            if (*slot && !(*slot)->IsEmpty()) worn.push_back(std::string(Item::ItemCatalogue::Shared().IdOf((*slot)->itemDB)));
    p["armour"] = std::move(worn);
    int crates = 0, searched = 0;
    for (const CanInteractive::LootBox* crate : scene.FindObjectsOfType<CanInteractive::LootBox>(true)) {
        ++crates;
        searched += crate->Complete ? 1 : 0;
    }
    p["crates"] = {{"searched", searched}, {"of", crates}};
    summary["player"] = std::move(p);
}

} // namespace Quarn::Level
