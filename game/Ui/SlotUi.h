#pragma once
// The item widget inside a slot: icon, amount, name coloured by rarity, and weight. Tapping it opens the
// item's detail popup; dragging it moves the item to another slot.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/PointerEvents.h"
#include "game/Item/ItemEntity.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Quarn::Ui {

class Slot;
class SlotParentUi;

class SlotUi : public engine::Component,
               public engine::IPointerClickHandler,
               public engine::IBeginDragHandler,
               public engine::IDragHandler,
               public engine::IEndDragHandler {
public:
    engine::Ref<engine::Image> Icon;
    engine::Ref<engine::Text> ItemVolume;
    engine::Ref<engine::Text> ItemName;
    engine::Ref<engine::Image> WeightImage;
    engine::Ref<engine::Text> ItemWeight;
    engine::Ref<engine::Image> Background;
    engine::Ref<SlotParentUi> slotParentUi;
    engine::Ref<Slot> slot;
    Item::ItemEntityPtr _itemEntity;
    int InventoryIndex = 0;
    bool IsBoxSlot = false;
    engine::Color ItemLevel1Color = engine::Color::White();
    engine::Color ItemLevel2Color{0.35f, 0.75f, 1, 1};
    engine::Color ItemLevel3Color{1, 0.72f, 0.2f, 1};
    engine::Color ItemLevel4Color{0.75f, 0.45f, 1, 1};

    void UpdateSlot(const Item::ItemEntityPtr& itemEntity, int index);
    void UpdateSlot(const Item::ItemEntityPtr& itemEntity);
    // Clears the widget without forgetting the entity.
    void UpdateSlotNull();

    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    bool HasItem() const { return _itemEntity && _itemEntity->itemDB; }

protected:
    void Awake() override;
    void Start() override;

private:
    void Show(const Item::ItemEntity& entity);
    void FindParents();

    engine::Ref<engine::Image> SelfImage;
};

} // namespace Quarn::Ui
