#pragma once
// Lights and the scene's ambient light and fog. The sun is a directional light shining along its object's
// forward axis; the first enabled directional light drives the lighting and the shadow map, read every
// frame, so turning its object and changing its colour or intensity at run time (the day and night clock)
// shows at once. Point lights shine all round within their range; spot lights (a flashlight, a street
// lamp) shine along their object's forward axis within a cone of `spotAngle` degrees and their range. The
// renderer draws the few of each nearest what the camera looks at (8 point and 4 spot lights a frame).
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::Hex(0xfff4e0);
    float intensity = 1.0f;
    float range = 10.0f;     // point and spot lights
    float spotAngle = 30.0f; // spot lights: the full angle of the cone, degrees (1..179)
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
    // Distance fog: from `fogStart` metres from the camera the scene fades toward the fog colour, reaching
    // `fogDensity` (0..1) of it at `fogEnd`. A start or end below 0 means a share of the camera's far clip
    // (0.35 and 1 of it), the renderer's default haze.
    static bool fog() { return fog_; }
    static void SetFog(bool on) { fog_ = on; }
    static Color fogColor() { return fogColor_; }
    static void SetFogColor(Color c) { fogColor_ = c; }
    static float fogStart() { return fogStart_; }
    static float fogEnd() { return fogEnd_; }
    static void SetFogDistances(float start, float end) {
        fogStart_ = start;
        fogEnd_ = end;
    }
    static float fogDensity() { return fogDensity_; }
    static void SetFogDensity(float d) { fogDensity_ = d < 0 ? 0 : d > 1 ? 1 : d; }
    // The colour behind everything (seen past the far clip and at the screen's edges).
    static Color skyColor() { return sky_; }
    static void SetSkyColor(Color c) { sky_ = c; }
    static void Reset();

private:
    static inline float ambientIntensity_ = 1.0f;
    static inline bool fog_ = true;
    static inline Color fogColor_ = Color::Hex(0xa9c3d6);
    static inline float fogStart_ = -1, fogEnd_ = -1;
    static inline float fogDensity_ = 0.6f;
    static inline Color sky_ = Color::Hex(0xa9c3d6);
    static inline Color ambientSky_ = Color::Hex(0xb8c8dc);
    static inline Color ambientGround_ = Color::Hex(0x8a7f6a);
};

} // namespace engine
