#pragma once
#include "engine/core/Component.h"

namespace Quarn::Ui {

// The advert mall screen's component; it has nothing to do yet.
class AdMallUi : public engine::Component {};

} // namespace Quarn::Ui
