#pragma once
// The description box of the building menu: the selected card's name and description.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}

namespace Quarn::Ui {

class BuildingUiDetail : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> textBuildName;

    void UpdateDetail(const std::string& s, const std::string& buildName);
};

} // namespace Quarn::Ui
