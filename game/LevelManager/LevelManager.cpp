/*
 * Passes the level's rescue time to the countdown and carries out a win: agents are switched off,
 * the success event is raised, and the success sound replaces all others. OnMessage lets both
 * actions be called by name.
 */
#include "game/LevelManager/LevelManager.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Scene.h"
#include "game/Controller/QCharacterController.h"
#include "game/Manager/GameManager.h"
#include "game/Other/Countdown.h"

namespace Quarn::LevelManager {

void LevelManager::Start() {
    if (Other::Countdown* c = countdown.Get()) c->SetRescueTime(RescueTime);
}

void LevelManager::SetRescueTime(float rescueTime) {
    if (Other::Countdown* c = countdown.Get()) c->SetRescueTime(rescueTime);
}

void LevelManager::SsuccessGame() {
    // While the player drives, the controlled object is the vehicle: it has no vitals, and the
    // level is won as usual.
    const Manager::GameManager* game = Manager::GameManager::Instance;
    // A player who is already dead cannot win, so a success message arriving after death changes
    // nothing.
    if (engine::GameObject* player = game ? game->Player.Get() : nullptr)
        if (const auto* vitals = player->GetComponent<Controller::QCharacterController>();
            vitals && vitals->isDead)
            return;

    if (FindActiveAgents)
        for (engine::GameObject* agent : FindActiveAgents(scene()))
            agent->SetActive(false);

    SuccessEvent.Invoke();

    auto& audio = scene().Service<engine::AudioManager>();
    // Stopping has to come first, or it would cut off the success sound too.
    audio.StopEverything();
    audio.Play(SuccessSound, 1);
}

bool LevelManager::OnMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == "SsuccessGame") {
        SsuccessGame();
        return true;
    }
    if (name == "SetRescueTime") {
        // An argument that is neither float nor int sets nothing, yet the message counts as
        // handled.
        if (const float* minutes = std::get_if<float>(&arg)) SetRescueTime(*minutes);
        if (const int* minutes = std::get_if<int>(&arg)) SetRescueTime(static_cast<float>(*minutes));
        return true;
    }
    return false;
}

} // namespace Quarn::LevelManager
