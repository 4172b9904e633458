#pragma once
// The item detail popup of the inventory panels: name, type, weight, description and action buttons.
#include "engine/core/Component.h"
#include "game/Item/ItemEntity.h"

#include <string>

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace Quarn::Ui {

class FoodStatisticUI;

class Details : public engine::Component {
public:
    engine::Ref<engine::Text> ItemName;
    engine::Ref<engine::Text> ItemType;
    engine::Ref<engine::Text> Weight;
    engine::Ref<engine::Text> Describe;
    engine::Ref<engine::RectTransform> DescribeBackground;
    engine::Ref<engine::RectTransform> DescribeTextRect;
    // Margin above and below the description.
    float LineSpace = 8;
    engine::Ref<FoodStatisticUI> FoodStatistic;
    engine::Ref<engine::Text> GunStatistic;
    engine::Ref<engine::GameObject> UseBtn, EquipBtn, DropBtn, DestoryBtn, PickupBtn;
    bool showUseBtn = false, showEquipBtn = false, showDropBtn = false, showDestoryBtn = false,
         showPickupBtn = false;
    // This popup belongs to the crate panel.
    bool IsPickupUi = false;

    void UpdateDetails(const Item::ItemEntityPtr& itemEntity);

    // The type label, e.g. 武器-手枪, 消耗品-药品 or 弹药-; empty for kinds without one.
    static std::string TypeLabel(const Item::ItemDB& record);

private:
    std::string itemTypeString1, itemTypeString2;
};

} // namespace Quarn::Ui
