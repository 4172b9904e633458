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

void Flashlight::SwitchLight() {
    if (IsOpen && FlashlightMat) FlashlightMat->SetColor("_EmissionColor", engine::Color::Black());
    if (!IsOpen && FlashlightMat) FlashlightMat->SetColor("_EmissionColor", engine::Color::White());
    ShowLights(!IsOpen);
    IsOpen = !IsOpen;
}

} // namespace Quarn::Other
