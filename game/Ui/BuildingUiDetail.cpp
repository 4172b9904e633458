/*
 * Writes a building's description and name into two text fields, skipping a field that is unset.
 */
#include "game/Ui/BuildingUiDetail.h"

#include "engine/ui/Text.h"

namespace Quarn::Ui {

void BuildingUiDetail::UpdateDetail(const std::string& s, const std::string& buildName) {
    if (engine::Text* t = text.Get()) t->SetText(s);
    if (engine::Text* t = textBuildName.Get()) t->SetText(buildName);
}

} // namespace Quarn::Ui
