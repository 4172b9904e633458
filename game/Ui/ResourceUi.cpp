#include "game/Ui/ResourceUi.h"

#include "engine/core/Time.h"
#include "game/Resource/ResourceManager.h"

#include <cmath>

namespace Quarn::Ui {

std::string WholeNumberText(float value) {
    if (std::isnan(value)) return "0";
    double whole = std::trunc(static_cast<double>(value));
    // Beyond what a long long holds nothing readable is lost by stopping at its bounds.
    whole = std::fmax(std::fmin(whole, 9.0e18), -9.0e18);
    return std::to_string(static_cast<long long>(whole));
}

void ResourceUi::Update() {
    // A period of 0 gives a modulo that is not a number, which is never 0: the strip stays as it is.
    if (OpenFlameUpdate && std::fmod(static_cast<double>(engine::Time::FrameCount()), FlameUpdate) != 0)
        return;
    UpdateUi();
}

void ResourceUi::UpdateUi() {
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    if (!stocks) return;
    auto show = [](const engine::Ref<engine::Text>& label, float value) {
        if (engine::Text* t = label.Get()) t->SetText(WholeNumberText(value));
    };
    show(GoldText, stocks->PlayeGold);
    show(HousingText, stocks->PlayeHouse);
    show(PowerText, stocks->PlayePower);
    show(WoodText, stocks->PlayeWood);
}

} // namespace Quarn::Ui
