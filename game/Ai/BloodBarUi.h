#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace Quarn::Ui {

// On the health bar over an agent: the fill whose colour tells enemy from companion.
class BloodBarUi : public engine::Component {
public:
    engine::Ref<engine::Image> BloodBarColor;
};

} // namespace Quarn::Ui
