#pragma once
#include "engine/core/Component.h"

#include <memory>

namespace engine {
class Light;
class Material;
} // namespace engine

namespace Quarn::Other {

// A lamp that is switched on and off: its glowing lens (the material's emission), the beam and a small
// light over it.
class Flashlight : public engine::Component {
public:
    std::shared_ptr<engine::Material> FlashlightMat;
    engine::Ref<engine::Light> _light;
    engine::Ref<engine::Light> TopLight;
    bool IsOpen = false;

    void SwitchLight();

protected:
    void Start() override;

private:
    void ShowLights(bool on);
};

} // namespace Quarn::Other
