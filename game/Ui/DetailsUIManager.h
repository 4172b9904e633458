#pragma once
// Shows one panel's item detail popup next to the tapped slot. Positions are points on the canvas's
// surface (screen pixels for a screen canvas); the manager's rectangle is anchored at its parent's
// bottom-left corner and the popup hangs below it.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/math/Vector.h"
#include "game/Item/ItemEntity.h"

namespace Quarn::Ui {

class Details;

class DetailsUIManager : public engine::Component {
public:
    engine::Ref<Details> TemplateDetails;
    // Raised with the entity each time the popup is filled and shown; the scene wires the food
    // statistics to it.
    engine::EventHook<const Item::ItemEntityPtr&> ShownEvent;

    void UpdateDetailsUi(const Item::ItemEntityPtr& itemEntity, engine::Vector3 posiotn);
    void ToggleDetailsUi(const Item::ItemEntityPtr& itemEntity, engine::Vector3 posiotn);
    void OpenDetailsUi(const Item::ItemEntityPtr& itemEntity);
    void CloseDetailsUi();
    bool IsShown() const;

private:
    void Place(engine::Vector3 posiotn);
};

} // namespace Quarn::Ui
