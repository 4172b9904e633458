#pragma once
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quarn::Ui {

// The parts of one floating resource label, for ResourceUiManager to fill.
class ResourceTolipUI : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> image;
};

} // namespace Quarn::Ui
