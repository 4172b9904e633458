/*
 * Binds a panel to a container's slot array and carries out the item actions. Open and
 * TakeContainer store the borrowed array together with its container; UpdateSlots then matches the
 * number of widgets to the array and hands each SlotUi its entity and index. A tap on a widget
 * sets CurSelectedItem, which the actions work on. They give up without closing the popup when the
 * selection has no record or a needed part is absent or refuses.
 */
#include "game/Ui/SlotParentUi.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Inventory/QInventory.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/DetailsUIManager.h"
#include "game/Ui/EquipmentUi.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/Slot.h"
#include "game/Ui/SlotUi.h"
#include "game/Ui/ToolTipsUI.h"

namespace Quarn::Ui {

namespace {
void BackpackFullTip() {
    if (ToolTipsUI* tips = ToolTipsUI::Instance) tips->ShowWarningUi("背包已满！");
}
} // namespace

void SlotParentUi::SetContainer(Inventory::Inventory* inventory) {
    inventory_ = inventory;
    // The container has to be a component as well. For one that is not, the cast gives null,
    // Container() reports none, and UpdateSlots lets go of the array.
    inventoryOwner_ = dynamic_cast<engine::Component*>(inventory);
}

Inventory::Inventory* SlotParentUi::Container() const {
    // The raw pointer cannot tell that its object was destroyed, so the reference to the owner is
    // tested beside it.
    return inventory_ && inventoryOwner_ ? inventory_ : nullptr;
}

bool SlotParentUi::IsShown() const {
    return gameObject().activeSelf();
}

void SlotParentUi::Open(std::vector<Item::ItemEntityPtr>& itemEntities, const std::string& ContainerName,
                        Inventory::Inventory* inventory) {
    gameObject().SetActive(true);
    _itemEntities = &itemEntities;
    if (engine::Text* title = ContainerkName.Get()) title->SetText(ContainerName);
    // Needed before UpdateSlots, which forgets the array just stored if Container() is null.
    SetContainer(inventory);
    UpdateSlots();
}

void SlotParentUi::TakeContainer(std::vector<Item::ItemEntityPtr>& itemEntities, Inventory::Inventory* inventory) {
    _itemEntities = &itemEntities;
    SetContainer(inventory);
}

void SlotParentUi::close() {
    CloseDetails();
    gameObject().SetActive(false);
}

void SlotParentUi::CloseDetails() {
    if (DetailsUIManager* details = detailsUIManager.Get()) details->CloseDetailsUi();
}

void SlotParentUi::PlaceWidget(engine::GameObject& widget, size_t index) const {
    auto* rect = widget.GetComponent<engine::RectTransform>();
    if (!rect) return;
    // Keeps the remainder and division below from dividing by zero.
    const int columns = std::max(1, Columns);
    const auto column = static_cast<float>(static_cast<int>(index) % columns);
    const auto row = static_cast<float>(static_cast<int>(index) / columns);
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeDelta(CellSize);
    // Anchor and pivot are the top left corner, so rows go down as negative y. Index 6 in 4
    // columns is column 2, row 1; with cells of 100 and spacing of 8 it lands at (216, -108).
    rect->SetAnchoredPosition({column * (CellSize.x + Spacing.x), -row * (CellSize.y + Spacing.y)});
}

void SlotParentUi::MakeWidgets(size_t count) {
    for (const engine::Ref<Slot>& old : CurSlots)
        if (Slot* s = old.Get()) engine::Destroy(s->gameObject());
    // Cleared before the prefab check, so a panel lacking a prefab or parent ends up with no slots
    // rather than with references to destroyed ones.
    CurSlots.clear();
    engine::GameObject* parent = SlotUiParent.Get();
    if (!SlotUiPrefab || !parent) return;
    for (size_t i = 0; i < count; ++i) {
        engine::GameObject& widget = engine::Instantiate(scene(), *SlotUiPrefab, parent->transform().position(),
                                                         engine::Quaternion::Identity(), &parent->transform());
        PlaceWidget(widget, i);
        Slot* slot = widget.GetComponentInChildren<Slot>(true);
        // UpdateSlots pairs CurSlots with the array by position, so the prefab must contain a
        // Slot.
        if (!slot) continue;
        // A link already set in the prefab is kept.
        if (!slot->_slotUi) slot->_slotUi = widget.GetComponentInChildren<SlotUi>(true);
        CurSlots.emplace_back(slot);
    }
}

void SlotParentUi::UpdateSlots() {
    Inventory::Inventory* container = Container();
    // A crate that went away takes its slot array with it.
    if (!container) _itemEntities = nullptr;
    if (!_itemEntities) return;
    const std::vector<Item::ItemEntityPtr>& entities = *_itemEntities;
    // Widgets are reused while the size is unchanged; a different size rebuilds them all.
    if (CurSlots.size() != entities.size()) MakeWidgets(entities.size());
    // Both bounds are needed, since MakeWidgets may produce fewer slots than there are entities.
    for (size_t i = 0; i < CurSlots.size() && i < entities.size(); ++i) {
        Slot* slot = CurSlots[i].Get();
        if (!slot) continue;
        if (SlotUi* widget = slot->_slotUi.Get()) widget->UpdateSlot(entities[i], static_cast<int>(i));
        // Slot::Container() compares this pointer with the panel's container, so a slot left with
        // an old one would report none.
        slot->_Inventory = container;
    }
}

void SlotParentUi::UseItem() {
    // A copy of the pointer, so that the steps below stay on one entity even if the selection
    // changes meanwhile.
    const Item::ItemEntityPtr entity = CurSelectedItem;
    if (!entity || !entity->itemDB) return;
    engine::Log::Debug("使用物品");
    const Item::ItemDB& record = *entity->itemDB;
    if (record.CanUse) {
        // CanUse is tested before CanEquip: a weapon with both flags stops here and is not
        // equipped.
        if (record.ItemType != Item::ItemType::Consumables) return;
        Controller::QCharacterController* vitals = characterController.Get();
        // The character must accept the item before it is removed; a refusal leaves both the item
        // and the popup in place.
        if (!vitals || !vitals->UseItem(&record)) return;
        if (Inventory::Inventory* container = Container()) container->Remove(entity);
        UpdateSlots();
        CloseDetails();
    } else if (record.CanEquip && record.ItemType == Item::ItemType::Weaponn) {
        Controller::EquipController* equip = equipController.Get();
        // Unlike the armour path in EquipItem, this one makes no Remove call on the container.
        if (!equip || !equip->Equiop(entity)) return;
        if (EquipmentUi* equipment = equipmentUi.Get()) equipment->UpdateSlots();
        UpdateSlots();
        CloseDetails();
    }
}

void SlotParentUi::EquipItem() {
    const Item::ItemEntityPtr entity = CurSelectedItem;
    if (!entity || !entity->itemDB) return;
    if (entity->itemDB->ItemType != Item::ItemType::Armor || !entity->itemDB->CanEquip) {
        // Whatever is not wearable armour goes this way, so equipping a consumable uses it up.
        UseItem();
        return;
    }
    Controller::EquipController* equip = equipController.Get();
    // Equipping has to succeed before Remove, or refused armour would be lost from the container.
    if (!equip || !equip->Equiop(entity)) return;
    if (Inventory::Inventory* container = Container()) container->Remove(entity);
    if (EquipmentUi* equipment = equipmentUi.Get()) equipment->UpdateSlots();
    UpdateSlots();
    CloseDetails();
}

void SlotParentUi::DestroyItem() {
    Inventory::QInventory* bag = qInventory.Get();
    if (!CurSelectedItem || !CurSelectedItem->itemDB || !bag) return;
    // Works on the player's backpack, not on Container(), whichever panel runs it.
    if (bag->Remove(CurSelectedItem)) CloseDetails();
}

void SlotParentUi::DropItem() {
    Inventory::QInventory* bag = qInventory.Get();
    if (!CurSelectedItem || !CurSelectedItem->itemDB || !bag) return;
    if (!bag->Drop(CurSelectedItem, interactivrUI.Get())) return;
    if (!DropSound.empty()) scene().Service<engine::AudioManager>().Play(DropSound);
    CloseDetails();
}

void SlotParentUi::PickupItem() {
    const Item::ItemEntityPtr entity = CurSelectedItem;
    Inventory::QInventory* bag = qInventory.Get();
    if (!entity || !entity->itemDB || !bag) return;
    int unfitted = 0;
    // False means that nothing was taken over, so the crate is left alone. On true, unfitted tells
    // whether a rest remains: at 0 the entity leaves the crate, at 10 it keeps its slot.
    if (!bag->AddCountingRest(entity, unfitted)) {
        BackpackFullTip();
        return;
    }
    const InteractivrUI* screen = interactivrUI.Get();
    BoxUi* cratePanel = screen ? screen->boxUi.Get() : nullptr;
    // What found no room in the backpack stays in the crate's slot, in this same entity.
    const bool takenWhole = unfitted == 0;
    if (cratePanel) {
        if (Inventory::Inventory* crate = cratePanel->Container(); crate && takenWhole) crate->Remove(entity);
        // Refreshed after a partial pickup too, because the entity that stays behind has to be
        // drawn again.
        cratePanel->UpdateSlots();
    }
    CloseDetails();
}

bool SlotParentUi::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "UseItem")
        UseItem();
    else if (name == "DestroyItem")
        DestroyItem();
    else if (name == "DropItem")
        DropItem();
    else if (name == "PickupItem")
        PickupItem();
    else if (name == "EquipItem")
        EquipItem();
    else if (name == "UpdateSlots")
        UpdateSlots();
    else if (name == "close")
        close();
    else
        return false;
    // True says that the name was known, not that the action succeeded: "UseItem" with nothing
    // selected also gets here.
    return true;
}

} // namespace Quarn::Ui
