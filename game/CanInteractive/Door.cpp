/*
 * Toggles the door between its two angles and plays its sound; a door without a leaf still flips
 * Open and sounds.
 */
#include "game/CanInteractive/Door.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Quarn::CanInteractive {

void Door::Interactive(engine::Animator*) {
    if (!CanInterative) return;
    const bool wasOpen = Open;
    Open = !Open;
    // A shut door with the default angles has wasOpen false, so it turns to 90.
    const float a = wasOpen ? CloseAngle : OpenAngle;
    if (engine::GameObject* leaf = DoorObj.Get())
        leaf->transform().SetLocalRotation(OpenAngleZ ? engine::Quaternion::Euler(0, 0, a)
                                                      : engine::Quaternion::Euler(0, a, 0));
    scene().Service<engine::AudioManager>().Play(FireSuppressedSound, Volume);
}

} // namespace Quarn::CanInteractive
