/*
 * Decides which building screen is open: the details panel, the store panel, the agent card or the
 * confirm panel. Taps in the world arrive through static hooks set in Awake and lead to the two
 * SwitchBuildingDetails overloads, while button actions arrive by name through OnMessage. Update
 * then watches what the open panels refer to and closes a panel whose building or agent is gone.
 * Two references must not be confused: CurSelectBuild is the standing building last tapped,
 * CurShowBuilding_ the preview waiting for confirmation. TakesTaps gates new selections and the
 * confirmation, and BuildingUiClick asks it too.
 */
#include "game/Ui/DetailUI.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/Building.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Controller/QCharacterController.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/QSceneManager.h"
#include "game/Ui/BuildingDetailsUI.h"
#include "game/Ui/CharacterDetailUi.h"
#include "game/Ui/GroceryStoreUi.h"
#include "game/Ui/ToolTipsUI.h"
#include "game/Ui/UiManager.h"

#include <cmath>

namespace Quarn::Ui {
namespace {

bool Shown(const engine::Component* panel) {
    return panel && panel->gameObject().activeSelf();
}

void Show(const engine::Component* panel, bool on) {
    if (panel) panel->gameObject().SetActive(on);
}

bool AgentAlive(const Ai::QAIBase* agent) {
    return agent && agent->gameObject().activeInHierarchy() && agent->CurHealth > 0;
}

} // namespace

DetailUI::DetailUI() {
    engine::ClaimInstance(Instance, this);
}

DetailUI::~DetailUI() {
    // Only the hub that is still Instance clears the hooks; another one going away must not cut
    // off the live hub. The test reads Instance, so it has to come before ReleaseInstance.
    if (Instance == this) {
        Ai::QAIBase::SwitchDetails = nullptr;
        Quarn::Building::Building::SwitchDetails = nullptr;
        Quarn::Building::Building::ShowConfirmBuildingButton = nullptr;
        Quarn::Building::Building::HideConfirmBuildingButton = nullptr;
        Quarn::Building::Building::OnCreated = nullptr;
    }
    engine::ReleaseInstance(Instance, this);
}

void DetailUI::Awake() {
    // Taps on agents and buildings, and the confirm button while a preview is dragged, come through
    // these hooks: the world knows nothing of the screens.
    engine::Ref<DetailUI> self(*this);
    // The hooks are static and can outlive this object, so they hold a Ref and ask it on each call
    // instead of capturing a bare pointer.
    Ai::QAIBase::SwitchDetails = [self](Ai::QAIBase& agent) {
        if (DetailUI* hub = self.Get()) hub->SwitchBuildingDetails(agent);
    };
    Quarn::Building::Building::SwitchDetails = [self](Quarn::Building::Building& building) {
        if (DetailUI* hub = self.Get()) hub->SwitchBuildingDetails(building);
    };
    Quarn::Building::Building::ShowConfirmBuildingButton = [self] {
        if (DetailUI* hub = self.Get()) hub->ShowConfirmBuildingButton();
    };
    Quarn::Building::Building::HideConfirmBuildingButton = [self] {
        if (DetailUI* hub = self.Get()) hub->HideConfirmBuildingButton();
    };
    Quarn::Building::Building::OnCreated = [self](Quarn::Building::Building& building) {
        if (DetailUI* hub = self.Get()) hub->GiveRepairUi(building);
    };
}

// Any opacity in the loader's curtain blocks taps, even an alpha of 0.01, and so does a dead
// player. A missing loader, curtain, game manager or player blocks nothing, so the screens also
// take taps in a scene without them.
bool DetailUI::TakesTaps() {
    if (const Manager::QSceneManager* loader = Manager::QSceneManager::instance)
        if (const engine::Image* curtain = loader->Blackground.Get(); curtain && curtain->color().a > 0)
            return false;
    if (const Manager::GameManager* game = Manager::GameManager::Instance)
        if (const engine::GameObject* player = game->Player.Get())
            if (const auto* character = player->GetComponent<Controller::QCharacterController>();
                character && character->isDead)
                return false;
    return true;
}

// The shared test for a building that may be selected, upgraded or taken back. Previews fail it
// through IsPreBuilding, and buildings that were switched off fail it through activeInHierarchy.
bool DetailUI::Standing(const Quarn::Building::Building* b) {
    return b && !b->IsPreBuilding && !b->IsDead && b->CurHealth > 0 && b->gameObject().activeInHierarchy();
}

Quarn::Building::Building* DetailUI::CurShowBuilding() const {
    return CurShowBuilding_.Get();
}

bool DetailUI::DetailsShown() const {
    return Shown(BuildingDetailsUI.Get());
}
bool DetailUI::StoreShown() const {
    return Shown(groceryStoreUi.Get());
}
bool DetailUI::CharacterShown() const {
    return Shown(characterDetailUi.Get());
}
bool DetailUI::ConfirmShown() const {
    const engine::GameObject* panel = ConfirmBuilding.Get();
    return panel && panel->activeSelf();
}

void DetailUI::PlaySound(const std::string& group) {
    scene().Service<engine::AudioManager>().Play(group);
}

void DetailUI::PlayWaringSound() {
    if (UiManager* ui = UiManager::_Instacne) ui->PlayWaringSound();
}

void DetailUI::GiveRepairUi(Quarn::Building::Building& building) {
    // A building that already has its repair UI is skipped, so being announced twice does not give
    // it two. The new one is parented to the building and moves with it.
    if (!RepairUiTemplate || !building.OpenRepairUI || building.RepairUI) return;
    engine::GameObject& ui = engine::Instantiate(scene(), *RepairUiTemplate, building.transform().position() + RepairUiOffest,
                                                 engine::Quaternion::Identity(), &building.transform(), false);
    building.RepairUI = ui;
}

void DetailUI::HideAll() {
    Show(BuildingDetailsUI.Get(), false);
    Show(groceryStoreUi.Get(), false);
    Show(characterDetailUi.Get(), false);
}

void DetailUI::Update() {
    if (!TakesTaps()) {
        HideAll();
        // A placement left waiting is dropped: nothing is paid.
        if (ConfirmShown()) {
            if (Quarn::Building::Building* preview = CurShowBuilding_.Get()) preview->gameObject().SetActive(false);
            ConfirmBuilding->SetActive(false);
        }
        return;
    }
    // Texts are refilled on every FlameUpdate-th frame: at 30 that is frames 30, 60, 90. Zero or
    // less refreshes each frame and keeps fmod away from a zero divisor. Closing a panel does not
    // wait for this.
    const bool refresh = FlameUpdate <= 0 || std::fmod(static_cast<double>(engine::Time::FrameCount()), FlameUpdate) == 0;
    Quarn::Ui::BuildingDetailsUI* details = BuildingDetailsUI.Get();
    Quarn::Building::Building* selected = CurSelectBuild.Get();
    if (Shown(details) && selected) {
        // A building destroyed or taken back closes its panel at once, so no button acts on it.
        if (!Standing(selected))
            Show(details, false);
        else if (refresh)
            details->UpdateUi(*selected);
    } else if (CharacterDetailUi* card = characterDetailUi.Get(); Shown(card)) {
        Ai::QAIBase* agent = card->CurAibase.Get();
        if (!AgentAlive(agent))
            Show(card, false);
        else if (refresh)
            card->UpdateUi(*agent);
    }
    if (GroceryStoreUi* store = groceryStoreUi.Get(); Shown(store)) {
        const Quarn::Building::Building* shop = store->store() ? store->store()->GetComponent<Quarn::Building::Building>() : nullptr;
        if (!store->store() || (shop && !Standing(shop))) Show(store, false);
    }
    if (ConfirmShown()) {
        // The preview can disappear by other means than this panel, for instance when a new drag
        // of the same card is refused and BuildingUiClick hides it; the panel then closes with it.
        if (Quarn::Building::Building* preview = CurShowBuilding_.Get(); !preview || !preview->gameObject().activeInHierarchy())
            ConfirmBuilding->SetActive(false);
        else
            PlaceConfirmPanel();
    }
}

void DetailUI::PlaceConfirmPanel() {
    Quarn::Building::Building* preview = CurShowBuilding_.Get();
    engine::GameObject* panel = ConfirmBuilding.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!preview || !panel || !camera) return;
    auto* rect = panel->GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!rect || !canvas) return;
    const engine::Vector3 p = camera->WorldToScreenPoint(preview->transform().position());
    // The offset is in canvas units, so it keeps its size on every screen.
    const float k = canvas->scaleFactor();
    // At a scale factor of 2 an offset of 50 moves the panel 100 pixels.
    rect->SetPosition({p.x + ConfirmBuildingUiOffest.x * k, p.y + ConfirmBuildingUiOffest.y * k});
}

// Tapping the same building again toggles its panel, while a different one opens its own at once.
// Tapping A, A, A, B gives open, closed, open, and then B's panel in its place.
void DetailUI::SwitchBuildingDetails(Quarn::Building::Building& building) {
    if (!TakesTaps() || !Standing(&building)) return;
    Show(characterDetailUi.Get(), false);
    Quarn::Ui::BuildingDetailsUI* details = BuildingDetailsUI.Get();
    GroceryStoreUi* storePanel = groceryStoreUi.Get();
    auto* store = building.GetComponent<Quarn::Building::GroceryStoreBuilding>();
    // The store's panel and the details panel share their place on screen: one hides the other.
    if (CurSelectBuild.Get() != &building) {
        if (store) {
            Show(details, false);
            Show(storePanel, true);
            if (storePanel) storePanel->UpdateUi(*store);
        } else {
            Show(storePanel, false);
            Show(details, true);
            if (details) details->UpdateUi(building);
        }
    } else if (store) {
        const bool open = !Shown(storePanel);
        Show(details, false);
        Show(storePanel, open);
        if (open && storePanel) storePanel->UpdateUi(*store);
    } else {
        const bool open = !Shown(details);
        Show(storePanel, false);
        Show(details, open);
        if (open && details) details->UpdateUi(building);
    }
    // Stored even when the panel has just closed, which is how the next tap on the same building
    // is recognised.
    CurSelectBuild = building;
}

// Closes the building panels even if no card opens. An open card closes without looking at which
// agent was tapped; a closed one opens only for a living agent.
void DetailUI::SwitchBuildingDetails(Ai::QAIBase& agent) {
    if (!TakesTaps()) return;
    Show(groceryStoreUi.Get(), false);
    Show(BuildingDetailsUI.Get(), false);
    CharacterDetailUi* card = characterDetailUi.Get();
    if (!card) return;
    if (Shown(card)) {
        Show(card, false);
        return;
    }
    if (!AgentAlive(&agent)) return;
    Show(card, true);
    card->UpdateUi(agent);
    CurSelectAi = agent;
}

// Receives the preview from BuildingUiClick once the drop was accepted. An earlier preview still
// waiting is hidden, so one at a time stands for confirmation; the same preview handed in again
// stays visible. CurShowBuilding_ is set before PlaceConfirmPanel, which reads the position from
// it.
void DetailUI::ShowConfirmBuildingUi(Quarn::Building::Building& building) {
    if (engine::GameObject* button = ConfirmBuildingButton.Get()) button->SetActive(true);
    if (engine::GameObject* panel = ConfirmBuilding.Get()) panel->SetActive(true);
    Quarn::Building::Building* before = CurShowBuilding_.Get();
    if (before && before != &building) before->gameObject().SetActive(false);
    CurShowBuilding_ = building;
    PlaceConfirmPanel();
}

// Asks the manager for a level 0 building at the preview's position and rotation. ConfirmShown
// makes a second press do nothing, since the first one closes the panel. Whether the manager
// agreed or not, the preview and the panel go away at the end.
void DetailUI::Building() {
    Quarn::Building::Building* preview = CurShowBuilding_.Get();
    Manager::BuildingManager* manager = Manager::BuildingManager::_Instance;
    if (!TakesTaps() || !ConfirmShown()) return;
    const bool built = preview && preview->CurBuildingData && manager &&
                       manager->Building(preview->transform().position(), *preview->CurBuildingData, 0,
                                         preview->transform().eulerAngles());
    if (built)
        PlaySound(BuildingCompleteSound);
    else if (ToolTipsUI* tips = ToolTipsUI::Instance)
        tips->ShowWarningUi("建造失败！");
    HideConfirmBuildingUi();
}

void DetailUI::HideConfirmBuildingUi() {
    PlaySound(CancleSound);
    if (Quarn::Building::Building* preview = CurShowBuilding_.Get()) preview->gameObject().SetActive(false);
    if (engine::GameObject* panel = ConfirmBuilding.Get()) panel->SetActive(false);
}

// Turns the preview about the vertical axis: with RotateAmount at 90, a y angle of 30 becomes 120.
// Building later reads the angles from the preview, so nothing else has to be stored.
void DetailUI::RotateBuilding() {
    PlaySound(RotateBuildingSound);
    Quarn::Building::Building* preview = CurShowBuilding_.Get();
    if (!preview) return;
    engine::Vector3 e = preview->transform().eulerAngles();
    e.y += RotateAmount;
    preview->transform().SetEulerAngles(e);
}

void DetailUI::UpLevelBuilding() {
    Quarn::Building::Building* b = CurSelectBuild.Get();
    if (!b) return;
    if (!Standing(b)) {
        Show(BuildingDetailsUI.Get(), false);
        return;
    }
    if (!b->UpLevelBuilding()) {
        PlayWaringSound();
        return;
    }
    // The new costs and health show at once, not at the next refresh.
    if (Quarn::Ui::BuildingDetailsUI* details = BuildingDetailsUI.Get(); Shown(details)) details->UpdateUi(*b);
}

// The selection is dropped whether or not the building was still standing, so the next tap on a
// standing building counts as a new one and opens its panel.
void DetailUI::ReBackBuilding() {
    Quarn::Building::Building* b = CurSelectBuild.Get();
    if (!b) return;
    if (Standing(b)) b->ReBackBuilding();
    CurSelectBuild = nullptr;
    Show(BuildingDetailsUI.Get(), false);
}

void DetailUI::ShowConfirmBuildingButton() {
    if (engine::GameObject* button = ConfirmBuildingButton.Get()) button->SetActive(true);
}

void DetailUI::HideConfirmBuildingButton() {
    if (engine::GameObject* button = ConfirmBuildingButton.Get()) button->SetActive(false);
}

bool DetailUI::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "Building")
        Building();
    else if (name == "HideConfirmBuildingUi")
        HideConfirmBuildingUi();
    else if (name == "RotateBuilding")
        RotateBuilding();
    else if (name == "UpLevelBuilding")
        UpLevelBuilding();
    else if (name == "ReBackBuilding")
        ReBackBuilding();
    else if (name == "ShowConfirmBuildingButton")
        ShowConfirmBuildingButton();
    else if (name == "HideConfirmBuildingButton")
        HideConfirmBuildingButton();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
