/*
 * Sorts the ratio of current to maximum health into one of three bands, then pushes that band's
 * speed, range, colours and status text to the material, images and label, skipping whichever of
 * them is not set.
 */
#include "game/Ui/HeartRate.h"

#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Controller/QCharacterController.h"

namespace Quarn::Ui {

void HeartRate::UpdateHeartRateUi(Controller::QCharacterController& qCharacterController) {
    // A maximum of zero counts as a ratio of 0 instead of being divided by, so it shows the heavy
    // band.
    const float x = qCharacterController.MaxHealth > 0
                        ? qCharacterController.CurHealth / qCharacterController.MaxHealth
                        : 0.0f;
    engine::Color color, color1;
    float speed, range;
    const char* status;
    // With the default ranges, 50 of 100 gives 0.5 and is light damage. Whatever the first two
    // tests leave over is heavy, without HeavyDamageRange being read.
    if (NoDamageRange.x <= x && x <= NoDamageRange.y) {
        color = NoDamageColor, color1 = NoDamageColor1;
        speed = NoDamageHeartSpeed, range = NoDamageHeartRange;
        status = "状态:良好";
    } else if (lightDamageRange.x <= x && x < lightDamageRange.y) {
        color = lightDamageColor, color1 = lightDamageColor1;
        speed = lightDamageHeartSpeed, range = lightDamageHeartRange;
        status = "状态:轻伤";
    } else {
        color = HeavyDamageColor, color1 = HeavyDamageColor1;
        speed = HeavyDamageHeartSpeed, range = HeavyDamageHeartRange;
        status = "状态:重伤";
    }
    if (material) {
        material->SetFloat("_Speed", speed);
        material->SetFloat("_Range", range);
        material->SetColor("_Color", color);
    }
    if (engine::Image* p = Plane1.Get()) p->SetColor(color1);
    if (engine::Image* p = Plane2.Get()) p->SetColor(color1);
    if (engine::Text* t = HelathText.Get()) t->SetText(status);
    // A ratio of 0.25 gives an alpha of 0.75; full health makes the background invisible.
    if (engine::Image* b = DamageBackground.Get()) b->SetColor(engine::Color::White().WithAlpha(1 - x));
}

} // namespace Quarn::Ui
