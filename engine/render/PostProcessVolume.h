#pragma once
// A post-processing volume and its profile of overrides. Each override has an `active` switch and
// per-parameter "override state" flags: a parameter whose flag is off keeps the neutral value.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <memory>

namespace engine {

template <class T> struct OverrideParameter {
    bool overrideState = false;
    T value{};

    void Override(T v) {
        overrideState = true;
        value = v;
    }
};

struct ChromaticAberration {
    bool active = false;
    OverrideParameter<float> intensity; // 0 … 1
};

struct Vignette {
    bool active = false;
    OverrideParameter<Color> color{false, Color::Black()};
    OverrideParameter<Vector2> center{false, Vector2(0.5f, 0.5f)};
    OverrideParameter<float> intensity;               // 0 … 1
    OverrideParameter<float> smoothness{false, 0.2f}; // 0.01 … 1
};

struct PostProcessProfile {
    ChromaticAberration chromaticAberration;
    Vignette vignette;
};

// What the renderer applies this frame, after weights and override flags.
struct PostProcessState {
    float chromaticAberration = 0;
    Color vignetteColor = Color::Black();
    Vector2 vignetteCenter{0.5f, 0.5f};
    float vignetteIntensity = 0;
    float vignetteSmoothness = 0.2f;
};

class PostProcessVolume : public Component {
public:
    PostProcessVolume() : profile(std::make_shared<PostProcessProfile>()) {}

    bool isGlobal = true;
    float weight = 1.0f;
    float priority = 0;
    std::shared_ptr<PostProcessProfile> profile;

    // The state of the highest-priority enabled volume (the first registered on ties); neutral when none.
    static PostProcessState Evaluate(Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
