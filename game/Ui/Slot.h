#pragma once
// One slot of a panel: it holds an item widget and takes the widgets dropped on it.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
}
namespace Quarn::Inventory {
class Inventory;
}

namespace Quarn::Ui {

class SlotParentUi;
class SlotUi;

class Slot : public engine::Component, public engine::IDropHandler {
public:
    // The container this slot belongs to; read through Container(), which notices a destroyed one.
    Inventory::Inventory* _Inventory = nullptr;
    engine::Ref<SlotUi> _slotUi;
    engine::Ref<engine::Image> image;

    // Swaps within a container, or unequips the dragged gear into this slot.
    void OnDrop(engine::PointerEventData& e) override;

    SlotParentUi* Panel() const;
    Inventory::Inventory* Container() const;

protected:
    void Start() override;
    // The widget being dragged onto this slot when it shows an item, else null.
    static SlotUi* DraggedItem(const engine::PointerEventData& e);
};

} // namespace Quarn::Ui
