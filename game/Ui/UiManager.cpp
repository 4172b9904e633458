/*
 * Gives the rest of the game one point of access to the screens and the player's components, and
 * plays the button sounds. Awake fills in the component references, while messages reach the two
 * sound methods by name. DrivableVehicle finds its weapon panels through _Instacne.
 */
#include "game/Ui/UiManager.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instance.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"

namespace Quarn::Ui {

UiManager::UiManager() {
    // Claimed here and released in the destructor, so the static pointer follows the component's
    // lifetime, not Awake.
    engine::ClaimInstance(_Instacne, this);
}
UiManager::~UiManager() {
    engine::ReleaseInstance(_Instacne, this);
}

void UiManager::Awake() {
    engine::GameObject& self = gameObject();
    // A reference that is already set is kept. The others are searched for upward from this
    // object, so it must be in place under the player's root by then.
    if (!qInventory) qInventory = self.GetComponentInParent<Inventory::QInventory>(true);
    if (!characterController)
        characterController = self.GetComponentInParent<Controller::QCharacterController>(true);
    if (!topdownShooter) topdownShooter = self.GetComponentInParent<Controller::TopDownShooter>(true);
    if (!equipController) equipController = self.GetComponentInParent<Controller::EquipController>(true);
    if (!topDownController)
        topDownController = self.GetComponentInParent<Controller::TopDownController>(true);
}

void UiManager::PlayClickSound() {
    scene().Service<engine::AudioManager>().Play(ClickSound, 1);
}

void UiManager::PlayWaringSound() {
    scene().Service<engine::AudioManager>().Play(WaringSound, 1);
}

bool UiManager::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "PlayClickSound") {
        PlayClickSound();
        return true;
    }
    if (name == "PlayWaringSound") {
        PlayWaringSound();
        return true;
    }
    return false;
}

} // namespace Quarn::Ui
