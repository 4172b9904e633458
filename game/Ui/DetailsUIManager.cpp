/*
 * Opens, fills, places and closes a single popup that is reused for each item. UpdateDetailsUi and
 * ToggleDetailsUi both go through OpenDetailsUi and then Place, while visibility is read from the
 * popup object itself, so no separate flag can drift from it.
 */
#include "game/Ui/DetailsUIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/Ui/Details.h"

#include <algorithm>

namespace Quarn::Ui {

bool DetailsUIManager::IsShown() const {
    const Details* popup = TemplateDetails.Get();
    return popup && popup->gameObject().activeSelf();
}

void DetailsUIManager::OpenDetailsUi(const Item::ItemEntityPtr& itemEntity) {
    Details* popup = TemplateDetails.Get();
    if (!popup) return;
    popup->gameObject().SetActive(true);
    popup->UpdateDetails(itemEntity);
    // Raised after the popup is filled, with the entity passed on unchecked, so listeners must
    // cope with null.
    ShownEvent.Invoke(itemEntity);
}

void DetailsUIManager::CloseDetailsUi() {
    if (Details* popup = TemplateDetails.Get()) popup->gameObject().SetActive(false);
}

void DetailsUIManager::UpdateDetailsUi(const Item::ItemEntityPtr& itemEntity, engine::Vector3 posiotn) {
    OpenDetailsUi(itemEntity);
    Place(posiotn);
}

void DetailsUIManager::ToggleDetailsUi(const Item::ItemEntityPtr& itemEntity, engine::Vector3 posiotn) {
    // While open, a tap on a different slot also just closes the popup; the next tap shows the new
    // item.
    if (IsShown()) {
        CloseDetailsUi();
        return;
    }
    UpdateDetailsUi(itemEntity, posiotn);
}

// At the slot (a point on the canvas's surface), but never hanging off the bottom of the screen.
void DetailsUIManager::Place(engine::Vector3 posiotn) {
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect) rect->SetPosition({posiotn.x, posiotn.y});
    const Details* popup = TemplateDetails.Get();
    const engine::RectTransform* popupRect = popup ? popup->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !popupRect) return;
    const engine::Vector2 at = rect->anchoredPosition();
    const float height = popupRect->height();
    // Lifts a low popup by its own height: at y 120 with height 300 it moves to 300, while y 500
    // stays.
    rect->SetAnchoredPosition({at.x, at.y < height ? height : std::min(at.y, 10000.0f)});
}

} // namespace Quarn::Ui
