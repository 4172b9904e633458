/*
 * Shows a warning text on request, by direct call or by message, and restarts its animation each
 * time.
 */
#include "game/Ui/ToolTipsUI.h"

#include "engine/core/Instance.h"
#include "game/Ui/AnimatorUi.h"

namespace Quarn::Ui {

ToolTipsUI::ToolTipsUI() {
    engine::ClaimInstance(Instance, this);
}

ToolTipsUI::~ToolTipsUI() {
    engine::ReleaseInstance(Instance, this);
}

void ToolTipsUI::ShowWarningUi(const std::string& Info) {
    ++ShownCount;
    LastInfo = Info;
    engine::GameObject* panel = WarningUi.Get();
    // The panel must be active again before ReStart, since an earlier fade may have hidden it.
    if (panel) panel->SetActive(true);
    if (engine::Text* t = WarningText.Get()) t->SetText(Info);
    if (!panel) return;
    if (AnimatorUi* animator = panel->GetComponent<AnimatorUi>()) animator->ReStart();
}

bool ToolTipsUI::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != "ShowWarningUi") return false;
    const std::string* text = std::get_if<std::string>(&arg);
    // An argument that holds no string shows an empty tip.
    ShowWarningUi(text ? *text : std::string());
    return true;
}

} // namespace Quarn::Ui
