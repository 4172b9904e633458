#pragma once
#include "engine/ui/Text.h"

#include <string>

namespace Quarn::Ui {

// The one on-screen tip through which gameplay tells the player something.
class ToolTipsUI : public engine::Component {
public:
    static inline ToolTipsUI* Instance = nullptr;

    ToolTipsUI();
    ~ToolTipsUI() override;

    engine::Ref<engine::Text> WarningText;
    // The tip panel; its AnimatorUi fades the panel and the text and hides the panel.
    engine::Ref<engine::GameObject> WarningUi;
    // How many tips were shown and the last one, for the game's summary.
    int ShownCount = 0;
    std::string LastInfo;

    // Shows `Info` at once, replacing any tip still on screen, and starts the fade again.
    void ShowWarningUi(const std::string& Info);

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
