#pragma once
// A vehicle the player can drive: entering hands control to the vehicle's own movement controller and
// makes it the game's player object (for the camera, the creatures and the spawner); leaving puts the
// driver back at ExitPointer. While driven, its motor sounds and road dust follow its movement.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

#include <string>

namespace engine {
class ParticleSystem;
}
namespace Quarn::Controller {
class CharacterMotor;
class TDCharacterShooter;
class TopDownController;
} // namespace Quarn::Controller

namespace Quarn::Ui {
class TDAutoShooterUi;
}

namespace Quarn::Vehicle {

class DrivableVehicle : public engine::Component {
public:
    bool UsePlayerWeapon = false;
    bool VehicleCanPickupWeapon = false;
    engine::Ref<engine::Transform> ExitPointer;
    std::string EnterSound;
    float EnterSoundVolume = 1;
    std::string IdleSound;
    float IdleSoundVolume = 1;
    std::string RoadSound;
    float RoadSoundVolume = 1;
    std::string DrivingSound;
    float DrivingSoundVolume = 1;
    std::string ExitSound;
    float ExitSoundVolume = 1;
    std::string DestorySound;
    float DestorydVolume = 1;
    std::string VehicleDeadEffectPool;
    engine::Vector3 EffectOffest;
    float EffectScale = 1;
    engine::Ref<engine::ParticleSystem> DrivableRoadEffect;

    void EnterVehicle(engine::GameObject* beforeCrt, bool hideBefore);
    void ExitVehicle();
    void Death();
    void CloseAllSpund();
    // Someone is inside.
    bool Driven() const;

protected:
    void Start() override;
    void Update() override;

private:
    void PlayOnce(const std::string& group, float volume);
    engine::Vector3 ExitPoint(const engine::GameObject& driver) const;
    // The UI manager's automatic-shooter panel (any in the scene without the UI manager).
    Ui::TDAutoShooterUi* AutoShooterPanel() const;

    engine::Ref<Controller::TopDownController> downController;
    engine::Ref<Controller::CharacterMotor> BeforeController;
    int parkedLayer_ = 0;
    bool panelSubscribed_ = false;
};

} // namespace Quarn::Vehicle
