/*
 * Declares the settings and state of a hit effect that is replayed many times on one profile. The
 * recorded Init values are both the starting point of each pulse and what the profile gets back at
 * the end. The effect pointers lead into CurpostProfile, so change the profile through ChangePost,
 * which refreshes them as well.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace engine {
class CameraImpulseSource;
}

namespace Quarn::Manager {

// The hurt pulse: the post-processing volume's chromatic aberration and a coloured vignette flare up
// and settle, and the camera shakes.
class PostManager : public engine::Component {
public:
    static inline PostManager* _Instance = nullptr;

    PostManager();
    ~PostManager() override;

    engine::Ref<engine::PostProcessVolume> processVolume;
    std::shared_ptr<engine::PostProcessProfile> CurpostProfile;
    bool OpenBeAttackPost = true;
    bool OpenCameraShock = true;
    bool OpenVignette = true;
    float DamageVignetteIntensity = 0.45f;
    float DamageVignetteSmooth = 0.6f;
    engine::Color DamageVignetteColor{0.6f, 0, 0, 1};
    // Duration of the chromatic aberration pulse.
    float DamageEffectTime = 0.3f;
    // Duration of the two vignette pulses; the chromatic one does not use it.
    float ChromaticAEffectTime = 0.5f;
    float TargetChromaticAIntensity = 1;
    engine::Ref<engine::CameraImpulseSource> impulseSource;

    void BeAttackPost();
    void ChangePost(std::shared_ptr<engine::PostProcessProfile> volumeProfile);

    float InitChromaticAberration = 0;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RecordInitialValues();

    engine::Tween BeAttackChromaticATween;
    engine::Tween BeAttackVignetteIntensity;
    engine::Tween BeAttackVignetteSmooth;
    engine::Tween BeAttackVignetteColor;
    // Not owned: both point inside CurpostProfile, which keeps them alive, and are null without a
    // profile.
    engine::ChromaticAberration* chromaticAberration = nullptr;
    engine::Vignette* vignette = nullptr;
    float InitVignetteIntensity = 0;
    float InitVignetteSmooth = 0.2f;
    engine::Color InitVignetteColor = engine::Color::Black();
};

} // namespace Quarn::Manager
