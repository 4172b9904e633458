#pragma once
#include "game/Loots/TDLoot.h"

namespace engine {
class Animator;
}

namespace Quarn::Loots {

// A gun lying on the ground. Walking onto it offers the gun in the exchange panel instead of
// collecting it.
class TDWeaponLoot : public TDLoot {
public:
    engine::Ref<engine::Animator> animator;
    // The animation bool that is on while a collector stands in the pickup.
    std::string AnimatorName;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void SetAnimatorBool(bool on) const;
};

} // namespace Quarn::Loots
