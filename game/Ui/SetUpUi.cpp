/*
 * Handlers behind the settings controls, called directly or by name through OnMessage. Start
 * records the resolution found when it runs, and SetResolution and ResetResolution both work from
 * that record, so Start has to come before either. A change of resolution or frame limit raises
 * ScreenChanged; opening or closing the panel does not.
 */
#include "game/Ui/SetUpUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quarn::Ui {

void SetUpUi::Start() {
    InitResources = engine::Screen::currentResolution();
}

void SetUpUi::SwitchSetUp() {
    if (gameObject().activeSelf()) {
        gameObject().SetActive(false);
        // Closing sets the scale to 1, whatever it was before the panel opened.
        engine::Time::SetTimeScale(1);
        return;
    }
    gameObject().SetActive(true);
    engine::Time::SetTimeScale(0);
    if (engine::Text* label = Resolution.Get())
        label->SetText("当前分辨率：" + std::to_string(engine::Screen::width()) + "x" +
                       std::to_string(engine::Screen::height()));
}

void SetUpUi::SwitchFrameLimit(bool Open) {
    engine::Application::SetTargetFrameRate(Open ? -1 : 60);
    ScreenChanged.Invoke();
}

void SetUpUi::SetResolution(int i) {
    // 100%, 90%, 80%, 70% or 60% of the starting size, in whole pixels (tenths keep 1920 × 0.7 at 1344).
    if (i < 0 || i > 4) return;
    const int tenths = 10 - i;
    // Steps count from InitResources, so choosing them repeatedly does not compound. The division
    // drops the fraction: a width of 1366 with i = 1 gives 12294 / 10 = 1229.
    const int w = InitResources.width * tenths / 10;
    const int h = InitResources.height * tenths / 10;
    engine::Screen::SetResolution(w, h, true);
    if (engine::Text* label = Resolution.Get()) label->SetText(std::to_string(w) + "x" + std::to_string(h));
    ScreenChanged.Invoke();
}

void SetUpUi::ResetResolution() {
    engine::Screen::SetResolution(InitResources.width, InitResources.height, true);
    ScreenChanged.Invoke();
}

bool SetUpUi::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "SwitchSetUp") {
        SwitchSetUp();
    } else if (name == "SwitchFrameLimit") {
        const int* open = std::get_if<int>(&arg);
        // A message without an int counts as false and sets the limit of 60, whereas SetResolution
        // ignores such a message.
        SwitchFrameLimit(open && *open != 0);
    } else if (name == "SetResolution") {
        if (const int* i = std::get_if<int>(&arg)) SetResolution(*i);
    } else if (name == "ResetResolution") {
        ResetResolution();
    } else {
        return false;
    }
    return true;
}

} // namespace Quarn::Ui
