/*
 * Steps the overlay's health by 10, by direct call or by message name. Limits are left to
 * SetCurrentHealth, so 95 + 10 ends at a maxHealth of 100 and 5 - 10 at 0.
 */
#include "game/Effects/TriggerHealth.h"

#include "game/Effects/ScreenDamage.h"

namespace ScreenDamageSpace {

void TriggerHealth::DecreaseHealth() {
    if (ScreenDamage* overlay = script.Get()) overlay->SetCurrentHealth(overlay->CurrentHealth() - 10);
}

void TriggerHealth::IncreaseHealth() {
    if (ScreenDamage* overlay = script.Get()) overlay->SetCurrentHealth(overlay->CurrentHealth() + 10);
}

bool TriggerHealth::OnMessage(std::string_view name, const engine::MessageArg&) {
    // A known name counts as handled even when no overlay is set.
    if (name == "DecreaseHealth") {
        DecreaseHealth();
        return true;
    }
    if (name == "IncreaseHealth") {
        IncreaseHealth();
        return true;
    }
    return false;
}

} // namespace ScreenDamageSpace
