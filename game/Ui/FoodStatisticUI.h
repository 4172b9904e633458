/*
 * Shows two numbers read from a food record, which is used during the call and not kept.
 */
#pragma once
#include "engine/core/Component.h"

namespace engine {
class Text;
}
namespace Quarn::Item {
struct FoodDB;
}

namespace Quarn::Ui {

// What a food restores.
class FoodStatisticUI : public engine::Component {
public:
    // Either label may be left unset.
    engine::Ref<engine::Text> hungerText;
    engine::Ref<engine::Text> waterText;

    void UpdateStatistic(const Item::FoodDB* foodDB);
};

} // namespace Quarn::Ui
