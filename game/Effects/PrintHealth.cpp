/*
 * On each update, writes the overlay's health into the text, rounded down, so 9.7 reads "Health:
 * 9"; with either reference missing the text stays as it was.
 */
#include "game/Effects/PrintHealth.h"

#include "engine/ui/Text.h"
#include "game/Effects/ScreenDamage.h"

#include <cmath>
#include <string>

namespace ScreenDamageSpace {

void PrintHealth::Update() {
    ScreenDamage* overlay = script.Get();
    engine::Text* text = healthUIText.Get();
    if (!overlay || !text) return;
    text->SetText("Health: " + std::to_string(static_cast<long long>(std::floor(overlay->CurrentHealth()))));
}

} // namespace ScreenDamageSpace
