/*
 * Turns taps and drags on one menu card into selection, list scrolling or the placing of a
 * building. OnDrag enters placement mode once the finger is clear of the canvas; from then on
 * Update, not the drag events, looks up that finger each frame and hands its touch to Placement,
 * which moves the preview or, on lifting, calls Release. The static placing_ is shared by the
 * cards and lets one place at a time. Exits from placement end in LeavePlacement, and HidePreview
 * comes before it where the preview must vanish, since LeavePlacement clears the isDrag flag those
 * callers test.
 */
#include "game/Ui/BuildingUiClick.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/pool/ObjectPool.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingLevelDB.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Tool/MyTool.h"
#include "game/Ui/BaseBuildingUi.h"
#include "game/Ui/BuildingUiDetail.h"
#include "game/Ui/DetailUI.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/Ui/UiNumbers.h"

#include <cmath>

namespace Quarn::Ui {
namespace {

// Pixels a finger in placement mode must travel before the preview comes out.
constexpr float kDragStart = 10;

void Tip(const char* text) {
    if (ToolTipsUI* tips = ToolTipsUI::Instance) tips->ShowWarningUi(text);
}

} // namespace

// References already set are kept; only missing ones are looked up among the parents, inactive
// ones included. The three costs come from level 0, the level at which buildings are placed, and a
// card without level data keeps the texts it has.
void BuildingUiClick::Start() {
    if (!baseBuilding) baseBuilding = gameObject().GetComponentInParent<BaseBuildingUi>(true);
    if (!scrollRect) scrollRect = gameObject().GetComponentInParent<engine::ScrollRect>(true);
    if (!buildingData || buildingData->buildingLevels.empty()) return;
    const auto& level0 = buildingData->buildingLevels.front();
    if (engine::Text* t = Gold.Get()) t->SetText(WholeNumber(static_cast<float>(level0.Gold)));
    if (engine::Text* t = Wood.Get()) t->SetText(WholeNumber(static_cast<float>(level0.Wood)));
    if (engine::Text* t = Power.Get()) t->SetText(WholeNumber(static_cast<float>(level0.Power)));
}

void BuildingUiClick::OnEnable() {
    ActiveButton = false;
    HideDescription();
    if (engine::Image* frame = FraneImage.Get()) frame->SetSprite(unActiveFrame);
}

void BuildingUiClick::OnDisable() {
    // A menu that closes under a dragging finger ends the drag: the preview goes with it.
    if (placing_.Get() == this) {
        if (isDrag) HidePreview();
        LeavePlacement();
    }
}

void BuildingUiClick::PlaySound(const std::string& group) {
    scene().Service<engine::AudioManager>().Play(group);
}

void BuildingUiClick::ShowDescription() {
    BuildingUiDetail* detail = buildingUiDetail.Get();
    if (!detail || !buildingData) return;
    const size_t level = static_cast<size_t>(BuildingLevel);
    // The cast turns a negative BuildingLevel into a huge index, so this one test rejects both
    // ends of the range.
    if (level >= buildingData->buildingLevels.size()) return;
    detail->gameObject().SetActive(true);
    const auto& l = buildingData->buildingLevels[level];
    detail->UpdateDetail(l.BuildingDescribe, l.BuildingName);
}

void BuildingUiClick::HideDescription() {
    if (BuildingUiDetail* detail = buildingUiDetail.Get()) detail->gameObject().SetActive(false);
}

// The frame's sprite is itself the record of selection: a card showing ActiveFrame is unselected
// by the tap, otherwise the page is told and the card is selected. Without a frame image each tap
// selects.
void BuildingUiClick::SwitchSetailUi() {
    PlaySound(SelectSound);
    engine::Image* frame = FraneImage.Get();
    if (frame && frame->sprite() == ActiveFrame) {
        UnSelectUi();
        return;
    }
    if (BaseBuildingUi* page = baseBuilding.Get()) page->SelectBuilding(*this);
    SelectUi();
}

void BuildingUiClick::SelectUi() {
    ShowDescription();
    if (engine::Image* frame = FraneImage.Get()) frame->SetSprite(ActiveFrame);
}

void BuildingUiClick::UnSelectUi() {
    HideDescription();
    if (engine::Image* frame = FraneImage.Get()) frame->SetSprite(unActiveFrame);
}

void BuildingUiClick::OnPointerDown(engine::PointerEventData&) {}

void BuildingUiClick::OnPointerClick(engine::PointerEventData& eventData) {
    if (eventData.dragging || !DetailUI::TakesTaps()) return;
    SwitchSetailUi();
}

bool BuildingUiClick::GetOverUI(const engine::GameObject& canvas) {
    if (engine::Input::touchCount() == 0) return true;
    return GetOverUI(canvas, engine::Input::GetTouch(0).position);
}

bool BuildingUiClick::GetOverUI(const engine::GameObject& canvas, engine::Vector2 screenPoint) {
    const auto* c = canvas.GetComponent<engine::Canvas>();
    return !c || c->Raycast(screenPoint).empty();
}

void BuildingUiClick::OnDrag(engine::PointerEventData& eventData) {
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (canvas && GetOverUI(canvas->gameObject(), eventData.position)) {
        // Only the first finger out of the menu places; a second finger dragging another card meanwhile
        // does nothing. Once placing, the finger may pass back over the menu and out again.
        if (ActiveButton) return;
        BuildingUiClick* other = placing_.Get();
        if (other && other != this && other->ActiveButton) return;
        if (!DetailUI::TakesTaps()) return;
        // Placement begins without a preview: isDrag stays false until Placement has seen the
        // finger move far enough, so lifting it before that builds nothing.
        isDrag = false;
        ActiveButton = true;
        finger_ = eventData.pointerId;
        placing_ = this;
        return;
    }
    // Scrolling needs a clearly vertical move: a delta of (3, 10) scrolls because 10 > 6, while
    // (5, 10) does not because 10 is not above 10. The first one shifts the normalized position by
    // 10 * -0.0035 = -0.035.
    if (std::abs(eventData.delta.y) > 2 * std::abs(eventData.delta.x)) {
        if (engine::ScrollRect* list = scrollRect.Get())
            list->SetVerticalNormalizedPosition(list->verticalNormalizedPosition() + eventData.delta.y * -0.0035f);
    }
}

void BuildingUiClick::Update() {
    if (!ActiveButton) return;
    if (!DetailUI::TakesTaps()) {
        // The fade began or the player died mid-drag: nothing is placed and nothing paid.
        if (isDrag) HidePreview();
        LeavePlacement();
        return;
    }
    // Matching by fingerId rather than taking the first touch keeps the preview on the finger that
    // pulled the card out while others touch the screen.
    for (const engine::Touch& t : engine::Input::touches())
        if (t.fingerId == finger_) {
            Placement(t);
            return;
        }
    // The finger vanished without lifting (the input was reset): the drag is lost.
    if (isDrag) HidePreview();
    LeavePlacement();
}

void BuildingUiClick::Placement(const engine::Touch& touch) {
    switch (touch.phase) {
    case engine::TouchPhase::Began:
        initialTouch = touch;
        break;
    case engine::TouchPhase::Moved: {
        if (engine::Vector2::Distance(initialTouch.position, touch.position) <= kDragStart) break;
        isDrag = true;
        // The preview is kept and reused: HidePreview only deactivates it, so a later drag finds
        // it inactive and wakes it here. UnActiveBuilding follows each activation, as it does in
        // MakePreview.
        Quarn::Building::Building* preview = ShowMoveBuilding.Get();
        if (!preview) {
            if (!MakePreview()) {
                LeavePlacement();
                return;
            }
            preview = ShowMoveBuilding.Get();
        } else if (!preview->gameObject().activeSelf()) {
            preview->gameObject().SetActive(true);
            preview->UnActiveBuilding();
        }
        // A probe that gives no verdict leaves CanBuilding as the last verdict set it; Release
        // reads that value when the finger lifts.
        if (auto verdict = Quarn::Building::Building::PlacementProbe(*preview, touch.position, DragOffest, ra, hit))
            CanBuilding = *verdict == Quarn::Building::Building::Verdict::Free;
        break;
    }
    case engine::TouchPhase::Ended:
        Release();
        break;
    default:
        break;
    }
}

// A lift before isDrag was set just leaves placement. Otherwise the checks run as a chain in which
// each refusal hides the preview, and the limit is tested before the spot, so a kind at its limit
// over a blocked spot gets the limit tip.
void BuildingUiClick::Release() {
    ActiveButton = false;
    if (isDrag) {
        if (engine::ScrollRect* list = scrollRect.Get()) list->SetVertical(true);
        Quarn::Building::Building* preview = ShowMoveBuilding.Get();
        Manager::BuildingManager* manager = Manager::BuildingManager::_Instance;
        if (preview) preview->EnableCollider();
        if (!preview || !manager || !buildingData) {
            HidePreview();
        } else if (!manager->CheckBuildingAmountClamp(*buildingData)) {
            HidePreview();
            Tip("该建筑已达上限!");
        } else if (!CanBuilding) {
            HidePreview();
            Tip("这里不能放置建筑!");
        } else if (manager->ConsumeResources(*buildingData, BuildingLevel)) {
            ShowDescription();
            if (DetailUI* hub = DetailUI::Instance) hub->ShowConfirmBuildingUi(*preview);
            PlaySound(PlaceSound);
        } else {
            HidePreview();
        }
    }
    LeavePlacement();
}

// placing_ is cleared only if it points here, so one card leaving cannot end another card's
// placement.
void BuildingUiClick::LeavePlacement() {
    ActiveButton = false;
    isDrag = false;
    finger_ = -1;
    if (placing_.Get() == this) placing_ = nullptr;
}

// Takes an instance from the pool named by level 0 and marks it as a preview. False means no
// preview was stored, and Placement then gives up the drag.
bool BuildingUiClick::MakePreview() {
    Manager::PoolManager* pools = Manager::PoolManager::Instace;
    Manager::BuildingManager* manager = Manager::BuildingManager::_Instance;
    if (!pools || !manager || !buildingData || buildingData->buildingLevels.empty()) return false;
    engine::ObjectPool* pool = pools->GetPoolgByName(buildingData->buildingLevels.front().PoolName);
    if (!pool || !pool->source()) return false;
    engine::GameObject* go = pool->Spawn(engine::Vector3::Zero(), engine::Quaternion::Identity(), &pool->transform());
    auto* preview = go ? go->GetComponent<Quarn::Building::Building>() : nullptr;
    if (!preview) {
        if (go) go->SetActive(false);
        return false;
    }
    // IsPreBuilding makes DetailUI::Standing refuse this object, so a tap on it opens no details
    // panel.
    preview->IsPreBuilding = true;
    preview->ActiveTower = false;
    if (manager->ShowBuildingMaterial) Tool::MyTool::ChangeObjAllMat(*go, manager->ShowBuildingMaterial);
    go->SetTag("ShowBuilding");
    preview->UnActiveBuilding();
    ShowMoveBuilding = preview;
    return true;
}

void BuildingUiClick::HidePreview() {
    if (Quarn::Building::Building* preview = ShowMoveBuilding.Get()) preview->gameObject().SetActive(false);
}

bool BuildingUiClick::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "SwitchSetailUi")
        SwitchSetailUi();
    else if (name == "SelectUi")
        SelectUi();
    else if (name == "UnSelectUi")
        UnSelectUi();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
