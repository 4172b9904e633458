/*
 * Lists a light in its scene's RenderRegistry while it is enabled, and restores the process-wide
 * ambient, fog and sky values on Reset.
 */
#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void Light::OnEnable() {
    scene().Service<RenderRegistry>().Add(*this);
}
void Light::OnDisable() {
    scene().Service<RenderRegistry>().Remove(*this);
}

// Repeats the header's initial values, so a changed default must be changed in both places.
void RenderSettings::Reset() {
    ambientIntensity_ = 1.0f;
    ambientSky_ = Color::Hex(0xb8c8dc);
    ambientGround_ = Color::Hex(0x8a7f6a);
    fog_ = true;
    fogColor_ = sky_ = Color::Hex(0xa9c3d6);
    fogStart_ = fogEnd_ = -1;
    fogDensity_ = 0.6f;
}

} // namespace engine
