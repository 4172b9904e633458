#include "game/Other/Flashlight.h"

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace Quarn::Other {

void Flashlight::ShowLights(bool on) {
    if (FlashlightMat) {
        if (on)
            FlashlightMat->EnableKeyword(engine::Material::kEmission);
        else
            FlashlightMat->DisableKeyword(engine::Material::kEmission);
    }
    if (engine::Light* beam = _light.Get()) beam->gameObject().SetActive(on);
    if (engine::Light* top = TopLight.Get()) top->gameObject().SetActive(on);
}

void Flashlight::Start() { ShowLights(IsOpen); }

// The keyword alone switches the glow: with it off the lens gives no light, and back on it glows in its
// own colour again.
void Flashlight::SwitchLight() {
    ShowLights(!IsOpen);
    IsOpen = !IsOpen;
}

} // namespace Quarn::Other
