#pragma once
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quarn::Ui {

// The HUD strip showing the four stocks as whole numbers.
class ResourceUi : public engine::Component {
public:
    engine::Ref<engine::Image> GoldImage, WoodImage, PowerImage, HousingImage;
    engine::Ref<engine::Text> GoldText, WoodText, PowerText, HousingText;
    // Refresh period in frames, used when OpenFlameUpdate is set.
    float FlameUpdate = 10;
    bool OpenFlameUpdate = true;

    void UpdateUi();

protected:
    void Update() override;
};

// A stock as the player reads it: truncated toward zero, in plain decimal digits.
std::string WholeNumberText(float value);

} // namespace Quarn::Ui
