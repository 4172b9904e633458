#pragma once
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

#include <string>

namespace Quarn::Footstep {

// Plays the footstep of the surface under the character when the walk or run animation signals a step.
class Footstep : public engine::Component {
public:
    float Volume = 1;
    // One sound for every surface, played at the character's position.
    bool SimpleMode = false;
    std::string SimpleFootstepSound, ConcreteFootstepSound, WoodFootstepSound, DirtFootstepSound,
        WaterFootstepSound, MetalFootstepSound, RockFootstepSound, GrassFootstepSound;
    // The ground under the character, copied in by the movement controller whenever its ray hits.
    engine::RaycastHit raycastHit;

    // Animation event of the walk and run animations.
    void PlayFootstep();
    // The sound group for the surface last hit; empty when that surface has no footstep.
    const std::string& SoundForGround() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Footstep
