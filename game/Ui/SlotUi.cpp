/*
 * Draws one item entity and turns taps and drags into calls on the popup and the panel. UpdateSlot
 * stores the entity, then either clears the widget or passes it to Show. In a drag the widget
 * blanks itself while the panel's SlotDragShowUi follows the pointer, and OnEndDrag has the panel
 * redraw everything. Slot::OnDrop reads _itemEntity and InventoryIndex from the dragged widget, so
 * a drag must leave both intact.
 */
#include "game/Ui/SlotUi.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Ui/DetailsUIManager.h"
#include "game/Ui/ShortFloat.h"
#include "game/Ui/Slot.h"
#include "game/Ui/SlotParentUi.h"

namespace Quarn::Ui {

void SlotUi::Awake() {
    SelfImage = GetComponent<engine::Image>();
    FindParents();
}

void SlotUi::Start() {
    FindParents();
}

void SlotUi::FindParents() {
    // References already set are kept, so this can be repeated cheaply: Awake, Start, a tap and
    // the start of a drag each call it, which also covers a widget that had no parent earlier.
    if (!slotParentUi) slotParentUi = gameObject().GetComponentInParent<SlotParentUi>(true);
    if (!slot) slot = gameObject().GetComponentInParent<Slot>(true);
}

void SlotUi::UpdateSlotNull() {
    if (engine::Image* icon = Icon.Get()) {
        icon->SetSprite(nullptr);
        // Fully transparent, so Show has to set the colour again along with the sprite.
        icon->SetColor({0, 0, 0, 0});
    }
    for (engine::Text* text : {ItemVolume.Get(), ItemName.Get(), ItemWeight.Get()})
        if (text) text->SetText("");
    if (engine::Image* weight = WeightImage.Get()) weight->gameObject().SetActive(false);
}

void SlotUi::UpdateSlot(const Item::ItemEntityPtr& itemEntity, int index) {
    InventoryIndex = index;
    UpdateSlot(itemEntity);
}

void SlotUi::UpdateSlot(const Item::ItemEntityPtr& itemEntity) {
    // Stored before the checks, so an empty slot also replaces the previous entity and HasItem
    // does not answer for an old item.
    _itemEntity = itemEntity;
    if (!itemEntity) {
        UpdateSlotNull();
        return;
    }
    // Drawing can change the container's data here: an entity whose amount has reached 0 loses its
    // record, and everyone holding that entity then sees it as empty.
    if (!itemEntity->itemDB || itemEntity->ItemVolume <= 0) {
        UpdateSlotNull();
        // Nothing is left of it: from now on it is an empty slot's entity.
        itemEntity->itemDB = nullptr;
        return;
    }
    Show(*itemEntity);
}

void SlotUi::Show(const Item::ItemEntity& entity) {
    // Dereferenced without a test; UpdateSlot has already turned away entities without a record.
    const Item::ItemDB& record = *entity.itemDB;
    if (engine::Image* icon = Icon.Get()) {
        icon->SetSprite(engine::SpriteRegistry::Find(record.ItemIcon));
        icon->SetColor(engine::Color::White());
    }
    if (engine::Text* amount = ItemVolume.Get()) amount->SetText(std::to_string(entity.ItemVolume));
    // The record's weight, not multiplied by the amount: ten pieces of a 0.5 item still read
    // "0.5kg".
    if (engine::Text* weight = ItemWeight.Get()) weight->SetText(ShortFloat(record.ItemWeight) + "kg");
    if (engine::Image* weight = WeightImage.Get()) weight->gameObject().SetActive(true);
    if (engine::Text* name = ItemName.Get()) {
        name->SetText(record.ItemName);
        // The colour numbers do not follow the rank: veryHigh takes ItemLevel4Color and highest
        // takes ItemLevel3Color.
        switch (record.itemLevel) {
        case Item::ItemLevel::normal:
            name->SetColor(ItemLevel1Color);
            break;
        case Item::ItemLevel::high:
            name->SetColor(ItemLevel2Color);
            break;
        case Item::ItemLevel::veryHigh:
            name->SetColor(ItemLevel4Color);
            break;
        case Item::ItemLevel::highest:
            name->SetColor(ItemLevel3Color);
            break;
        }
    }
}

void SlotUi::OnPointerClick(engine::PointerEventData&) {
    FindParents();
    SlotParentUi* panel = slotParentUi.Get();
    if (!panel) return;
    DetailsUIManager* details = panel->detailsUIManager.Get();
    if (!HasItem()) {
        if (details) details->CloseDetailsUi();
    } else if (details) {
        const auto* rect = GetComponent<engine::RectTransform>();
        const engine::Vector2 surface = rect ? rect->position() : engine::Vector2{};
        const engine::Vector3 at{surface.x, surface.y, 0};
        // Compares with the previous selection, which is why CurSelectedItem is written last. A
        // second tap on the same item toggles the popup; a tap on another one updates it.
        if (_itemEntity == panel->CurSelectedItem)
            details->ToggleDetailsUi(_itemEntity, at);
        else
            details->UpdateDetailsUi(_itemEntity, at);
    }
    // Empty slots are stored as well. The selection is then null or has no record, and the panel's
    // item actions stop at that.
    panel->CurSelectedItem = _itemEntity;
}

void SlotUi::OnBeginDrag(engine::PointerEventData&) {
    if (!HasItem()) return;
    FindParents();
    // Stays off for the length of the drag, so that this image does not catch the pointer;
    // OnEndDrag turns it back on.
    if (engine::Image* self = SelfImage.Get()) self->SetRaycastTarget(false);
    if (engine::Image* icon = Icon.Get()) icon->SetAlpha(0);
    SlotParentUi* panel = slotParentUi.Get();
    // The ghost just gets the picture, not the entity, so its own HasItem is unaffected.
    if (SlotUi* ghost = panel ? panel->SlotDragShowUi.Get() : nullptr) {
        ghost->gameObject().SetActive(true);
        if (engine::Image* ghostIcon = ghost->Icon.Get()) {
            ghostIcon->SetSprite(engine::SpriteRegistry::Find(_itemEntity->itemDB->ItemIcon));
            ghostIcon->SetColor(engine::Color::White());
        }
    }
    // Only the display is cleared. The entity stays for the drop, and the panel's refresh writes
    // the texts back.
    for (engine::Text* text : {ItemName.Get(), ItemWeight.Get(), ItemVolume.Get()})
        if (text) text->SetText("");
    if (engine::Image* weight = WeightImage.Get()) weight->gameObject().SetActive(false);
}

void SlotUi::OnDrag(engine::PointerEventData& e) {
    if (!HasItem()) return;
    SlotParentUi* panel = slotParentUi.Get();
    if (SlotUi* ghost = panel ? panel->SlotDragShowUi.Get() : nullptr)
        if (auto* rect = ghost->GetComponent<engine::RectTransform>()) rect->SetPosition(e.position);
}

// There is no HasItem test here, unlike in the other drag handlers: the drop may have emptied this
// slot, and the image must accept the pointer again regardless.
void SlotUi::OnEndDrag(engine::PointerEventData&) {
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
    if (engine::Image* self = SelfImage.Get()) self->SetRaycastTarget(true);
    SlotParentUi* panel = slotParentUi.Get();
    if (!panel) return;
    // This can rebuild the widgets and destroy this one when the array's size has changed, so the
    // line after it uses the local panel and no members.
    panel->UpdateSlots();
    if (SlotUi* ghost = panel->SlotDragShowUi.Get()) ghost->gameObject().SetActive(false);
}

} // namespace Quarn::Ui
