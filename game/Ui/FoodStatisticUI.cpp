/*
 * Writes a food record's hunger and water amounts into two labels, each optional.
 */
#include "game/Ui/FoodStatisticUI.h"

#include "engine/ui/Text.h"
#include "game/Item/FoodDB.h"
#include "game/Ui/ShortFloat.h"

namespace Quarn::Ui {

void FoodStatisticUI::UpdateStatistic(const Item::FoodDB* foodDB) {
    // Null leaves the previous food's numbers in place.
    if (!foodDB) return;
    if (engine::Text* hunger = hungerText.Get()) hunger->SetText(ShortFloat(foodDB->ReplyHunger));
    if (engine::Text* water = waterText.Get()) water->SetText(ShortFloat(foodDB->ReplyWater));
}

} // namespace Quarn::Ui
