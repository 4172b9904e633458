#pragma once
// One card of the building menu. A tap selects it and shows its description; dragging it out of the
// menu starts placement: a tinted preview of the building follows the finger over the ground, and on
// release the per-kind limit, the spot and the resources are checked in that order. A refusal hides the
// preview with a tip; success hands the preview to the confirm panel. A mostly vertical drag over the
// menu scrolls the card list instead.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace engine {
class Image;
class ScrollRect;
class Text;
struct Sprite;
} // namespace engine
namespace Quarn::Building {
class Building;
class BuildingLevelDB;
} // namespace Quarn::Building

namespace Quarn::Ui {

class BaseBuildingUi;
class BuildingUiDetail;

class BuildingUiClick : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerClickHandler,
                        public engine::IDragHandler {
public:
    engine::Ref<engine::Image> FraneImage;
    const engine::Sprite* ActiveFrame = nullptr;
    const engine::Sprite* unActiveFrame = nullptr;
    const Quarn::Building::BuildingLevelDB* buildingData = nullptr;
    engine::Ref<BuildingUiDetail> buildingUiDetail;
    // The level whose texts and costs the card describes and checks; buildings are built at level 0.
    int BuildingLevel = 0;
    engine::Ref<engine::Text> Gold, Wood, Power;
    engine::Vector3 DragOffest;
    std::string PlaceSound, SelectSound;
    float FlameUpdate = 30;
    // Placement mode: the card follows its finger every frame.
    bool ActiveButton = false;
    engine::Ref<Quarn::Building::Building> ShowMoveBuilding;

    void SwitchSetailUi();
    void SelectUi();
    void UnSelectUi();
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // A tap is SwitchSetailUi; the end of a drag that comes back to the card is not a tap.
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    // Whether the pointer (the first finger; the mouse on the desktop) lies over none of the elements of
    // `canvas` that take hits. With no finger down nothing is under the pointer.
    static bool GetOverUI(const engine::GameObject& canvas);
    // The same test at `screenPoint`: a drag asks it at its own finger's position.
    static bool GetOverUI(const engine::GameObject& canvas, engine::Vector2 screenPoint);

    bool isDragging() const { return isDrag; }
    bool canBuilding() const { return CanBuilding; }
    // The card in placement mode, or null: only one finger places at a time.
    static BuildingUiClick* Placing() { return placing_.Get(); }

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Placement(const engine::Touch& touch);
    void Release();
    void LeavePlacement();
    bool MakePreview();
    void HidePreview();
    void ShowDescription();
    void HideDescription();
    void PlaySound(const std::string& group);

    engine::Touch initialTouch{0, {}, {}, engine::TouchPhase::Began};
    engine::Ray ra;
    engine::RaycastHit hit;
    bool CanBuilding = false;
    engine::Ref<engine::ScrollRect> scrollRect;
    bool isDrag = false;
    engine::Ref<BaseBuildingUi> baseBuilding;
    // The finger that dragged the card out of the menu.
    int finger_ = -1;

    static inline engine::Ref<BuildingUiClick> placing_;
};

} // namespace Quarn::Ui
