#pragma once
// The arrival: the level begins with the player in the aircraft. The jump drops the parachute beside it;
// it sinks at FallSpeed and, as soon as the ground ray finds ground below it, the player stands on the
// hit point, the camera follows the player, the music starts and LandingEvent is raised. The empty
// parachute sinks on for 5 seconds and is hidden.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsWorld.h"

#include <string>

namespace engine {
class LineRenderer;
}

namespace Quarn::Other {

class Parachute : public engine::Component {
public:
    static constexpr float kHideAfter = 5.0f;

    bool startParachuting = false;
    bool Parachuted = false;
    engine::Ref<engine::GameObject> Helicopter;
    engine::Vector3 ParachutingOffest;
    float FallSpeed = 3;
    engine::Ref<engine::GameObject> Player;
    bool OpenShowRay = false;
    engine::Ref<engine::Transform> GroundCheckPointer;
    engine::Vector3 GroundCheckOffest;
    float GroundCheckDistance = 1;
    engine::LayerMask GroundLayer;
    engine::EventHook<> LandingEvent;
    std::string BackgroundMusic;

    void StartParachuting();
    bool CheckGround();
    bool Landed() const { return IsGround; }

protected:
    void Update() override;

private:
    void Land();
    engine::Routine HideParachute();

    // The ground ray as a debug line while OpenShowRay is on: green once it finds the ground.
    void ShowGroundRay(engine::Vector3 origin, bool hit);

    bool IsGround = false;
    engine::RaycastHit GroundRaycastHit;
    engine::Ref<engine::LineRenderer> groundRay_;
};

} // namespace Quarn::Other
