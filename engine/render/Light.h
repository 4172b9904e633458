#pragma once
// Lights and the scene's ambient light. The sun is a directional light shining along its object's
// forward axis; the first enabled directional light that casts shadows drives the shadow map.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::Hex(0xfff4e0);
    float intensity = 1.0f;
    float range = 10.0f; // point lights
    bool shadows = true;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Scene-wide lighting values (process-wide, as the one scene in play owns them).
class RenderSettings {
public:
    static float ambientIntensity() { return ambientIntensity_; }
    static void SetAmbientIntensity(float v) { ambientIntensity_ = v < 0 ? 0 : v; }
    // Sky and ground colours of the ambient light, scaled by the intensity.
    static Color ambientSkyColor() { return ambientSky_; }
    static Color ambientGroundColor() { return ambientGround_; }
    static void SetAmbientColors(Color sky, Color ground) {
        ambientSky_ = sky;
        ambientGround_ = ground;
    }
    static void Reset();

private:
    static inline float ambientIntensity_ = 1.0f;
    static inline Color ambientSky_ = Color::Hex(0xb8c8dc);
    static inline Color ambientGround_ = Color::Hex(0x8a7f6a);
};

} // namespace engine
