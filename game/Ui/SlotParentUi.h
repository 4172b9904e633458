#pragma once
// A panel of slot widgets showing one container: the backpack, a crate or the equipment. Tapping a slot
// shows the item's detail popup, whose buttons call the item actions here.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/math/Vector.h"
#include "game/Item/ItemEntity.h"
#include "game/Ui/SlotParentUiType.h"

#include <string>
#include <vector>

namespace engine {
struct Template;
class Text;
} // namespace engine
namespace Quarn::Inventory {
class Inventory;
class QInventory;
} // namespace Quarn::Inventory
namespace Quarn::Controller {
class EquipController;
class QCharacterController;
} // namespace Quarn::Controller

namespace Quarn::Ui {

class DetailsUIManager;
class EquipmentUi;
class InteractivrUI;
class Slot;
class SlotUi;

class SlotParentUi : public engine::Component {
public:
    // The container's own slot array (shared, not a copy); null until opened.
    std::vector<Item::ItemEntityPtr>* _itemEntities = nullptr;
    std::vector<engine::Ref<Slot>> CurSlots;
    engine::Ref<engine::GameObject> SlotUiParent;
    engine::Ref<engine::Text> ContainerkName;
    // One slot widget: a Slot with a SlotUi inside.
    const engine::Template* SlotUiPrefab = nullptr;
    // Follows the finger during a drag.
    engine::Ref<SlotUi> SlotDragShowUi;
    // The player's interaction screen: its pickup button and crate panel.
    engine::Ref<InteractivrUI> interactivrUI;
    engine::Ref<DetailsUIManager> detailsUIManager;
    engine::EventHook<> OpenEvent;
    engine::EventHook<> CloseEvent;
    Item::ItemEntityPtr CurSelectedItem;
    SlotParentUiType slotParentUiType = SlotParentUiType::InventorySlotParentUi;

    // The player's parts the item actions work on.
    engine::Ref<Inventory::QInventory> qInventory;
    engine::Ref<Controller::EquipController> equipController;
    engine::Ref<Controller::QCharacterController> characterController;
    // Played when an item is dropped on the ground.
    std::string DropSound;
    // Refreshed after the use action equips something.
    engine::Ref<EquipmentUi> equipmentUi;

    // Where the widgets go under SlotUiParent: a grid filled row by row from the top left.
    int Columns = 1;
    engine::Vector2 CellSize{100, 100};
    engine::Vector2 Spacing{8, 8};

    void Open(std::vector<Item::ItemEntityPtr>& itemEntities, const std::string& ContainerName,
              Inventory::Inventory* inventory);
    // Takes the slot array and the container without showing the panel or refreshing it.
    void TakeContainer(std::vector<Item::ItemEntityPtr>& itemEntities, Inventory::Inventory* inventory);
    virtual void close();
    virtual void UpdateSlots();

    void UseItem();
    void DestroyItem();
    void DropItem();
    void PickupItem();
    // The popup's equip button: weapons go through the use action; armour is worn and leaves the backpack.
    void EquipItem();

    // The container, or null when there is none or it has been destroyed.
    Inventory::Inventory* Container() const;
    bool IsShown() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void SetContainer(Inventory::Inventory* inventory);
    void CloseDetails();

private:
    void MakeWidgets(size_t count);
    void PlaceWidget(engine::GameObject& widget, size_t index) const;

    Inventory::Inventory* inventory_ = nullptr;
    // The component the container is, so that a destroyed crate is noticed.
    engine::Ref<engine::Component> inventoryOwner_;
};

} // namespace Quarn::Ui
