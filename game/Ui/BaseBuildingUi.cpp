/*
 * Swaps a page's selected card: the old one is unselected first, and choosing the same card
 * changes nothing.
 */
#include "game/Ui/BaseBuildingUi.h"

#include "game/Ui/BuildingUiClick.h"

namespace Quarn::Ui {

void BaseBuildingUi::SelectBuilding(BuildingUiClick& card) {
    BuildingUiClick* current = CurbuildingUiClick.Get();
    if (current == &card) return;
    if (current) current->UnSelectUi();
    CurbuildingUiClick = card;
}

} // namespace Quarn::Ui
