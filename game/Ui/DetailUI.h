#pragma once
// The selection hub: a tap on a placed building opens its details (the trading panel for the store), a
// tap on a creature or companion opens its card, and the hub keeps whichever is open fresh. It also runs
// the confirm step of a placement: the panel that follows the dropped preview with its rotate, confirm
// and cancel buttons, and the upgrade and take-back buttons of the details panel.
//
// Nothing opens, and whatever is open closes, while the scene fades out or the player is dead; a panel
// whose building is destroyed or taken back closes at once and never acts on it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class Template;
}
namespace Quarn::Ai {
class QAIBase;
}
namespace Quarn::Building {
class Building;
}

namespace Quarn::Ui {

class BuildingDetailsUI;
class CharacterDetailUi;
class GroceryStoreUi;

class DetailUI : public engine::Component {
public:
    static inline DetailUI* Instance = nullptr;

    DetailUI();
    ~DetailUI() override;

    float FlameUpdate = 10;
    engine::Ref<Quarn::Building::Building> CurSelectBuild;
    engine::Ref<Ai::QAIBase> CurSelectAi;
    engine::Ref<GroceryStoreUi> groceryStoreUi;
    engine::Ref<CharacterDetailUi> characterDetailUi;
    engine::Ref<engine::GameObject> ConfirmBuilding, ConfirmBuildingButton;
    // Canvas units added to the preview's screen position.
    engine::Vector3 ConfirmBuildingUiOffest;
    float RotateAmount = 45;
    std::string BuildingCompleteSound, CancleSound, RotateBuildingSound;
    engine::Ref<Quarn::Ui::BuildingDetailsUI> BuildingDetailsUI;
    // The floating repair button every building carries over it, made when the building wakes (it shows
    // the button when damaged).
    const engine::Template* RepairUiTemplate = nullptr;
    engine::Vector3 RepairUiOffest;

    void SwitchBuildingDetails(Quarn::Building::Building& building);
    void SwitchBuildingDetails(Ai::QAIBase& qAIBase);
    void ShowConfirmBuildingUi(Quarn::Building::Building& building);
    void Building();
    void HideConfirmBuildingUi();
    void RotateBuilding();
    void UpLevelBuilding();
    void ReBackBuilding();
    void ShowConfirmBuildingButton();
    void HideConfirmBuildingButton();
    // The UI shell's warning sound (a refused upgrade or repair).
    void PlayWaringSound();
    void GiveRepairUi(Quarn::Building::Building& building);

    Quarn::Building::Building* CurShowBuilding() const;
    bool DetailsShown() const;
    bool StoreShown() const;
    bool CharacterShown() const;
    bool ConfirmShown() const;

    // Whether the screens take taps: not while the scene fades out, nor while the player is dead.
    static bool TakesTaps();
    // A building the panels may show and act on: live, standing, not a preview.
    static bool Standing(const Quarn::Building::Building* building);

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void HideAll();
    void PlaceConfirmPanel();
    void PlaySound(const std::string& group);

    engine::Ref<Quarn::Building::Building> CurShowBuilding_;
};

} // namespace Quarn::Ui
