#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <memory>

namespace engine {
class Image;
class Material;
class Text;
} // namespace engine

namespace Quarn::Controller {
class QCharacterController;
}

namespace Quarn::Ui {

// The heartbeat display: the line's speed, height and colour and the status text follow the player's
// health band, and the damage background darkens as health drops.
class HeartRate : public engine::Component {
public:
    // The heartbeat line's material: "_Speed", "_Range" and "_Color".
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::Text> HelathText;
    engine::Ref<engine::Image> Plane1;
    engine::Ref<engine::Image> Plane2;
    engine::Color NoDamageColor = engine::Color::Green();
    engine::Color NoDamageColor1 = engine::Color::Green();
    engine::Vector2 NoDamageRange{0.7f, 1};
    float NoDamageHeartSpeed = 1;
    float NoDamageHeartRange = 0.3f;
    engine::Color lightDamageColor = engine::Color::Yellow();
    engine::Color lightDamageColor1 = engine::Color::Yellow();
    engine::Vector2 lightDamageRange{0.3f, 0.7f};
    float lightDamageHeartSpeed = 1.5f;
    float lightDamageHeartRange = 0.6f;
    engine::Color HeavyDamageColor = engine::Color::Red();
    engine::Color HeavyDamageColor1 = engine::Color::Red();
    engine::Vector2 HeavyDamageRange{0, 0.3f};
    float HeavyDamageHeartSpeed = 2.5f;
    float HeavyDamageHeartRange = 1;
    engine::Ref<engine::Image> DamageBackground;

    void UpdateHeartRateUi(Controller::QCharacterController& qCharacterController);
};

} // namespace Quarn::Ui
