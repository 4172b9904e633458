/*
 * Plays a short screen pulse on each hit by tweening values inside a post-processing profile.
 * Start chooses the profile, records its values and then builds three paused tweens; BeAttackPost
 * puts the recorded values back and restarts the tweens. The tween callbacks reach the effects
 * through the component's pointers, so a profile swapped in by ChangePost is used without building
 * them again.
 */
#include "game/Manager/PostManager.h"

#include "engine/core/Instance.h"
#include "engine/render/CameraImpulse.h"

namespace Quarn::Manager {

PostManager::PostManager() {
    engine::ClaimInstance(_Instance, this);
}
PostManager::~PostManager() {
    engine::ReleaseInstance(_Instance, this);
}

// Caches pointers to the two effects and the values they hold at this moment. Run it while the
// profile is at rest: in the middle of a pulse it would record flared values as the ones to
// restore. Without a profile both pointers become null and the earlier numbers stay.
void PostManager::RecordInitialValues() {
    chromaticAberration = CurpostProfile ? &CurpostProfile->chromaticAberration : nullptr;
    vignette = CurpostProfile ? &CurpostProfile->vignette : nullptr;
    if (chromaticAberration) InitChromaticAberration = chromaticAberration->intensity.value;
    if (vignette) {
        InitVignetteIntensity = vignette->intensity.value;
        InitVignetteSmooth = vignette->smoothness.value;
        InitVignetteColor = vignette->color.value;
    }
}

void PostManager::Start() {
    // A profile assigned beforehand wins; the volume's own is taken when none is set.
    if (!CurpostProfile)
        if (engine::PostProcessVolume* volume = processVolume.Get()) CurpostProfile = volume->profile;
    RecordInitialValues();

    auto& tweens = engine::TweenManager::Of(scene());
    // Each pulse is kept paused between hits and jumps back to where it began when it has played.
    auto keep = [this](engine::Tween& tween) {
        // Without auto-kill off, a finished tween could not be restarted by the next hit. The
        // callback keeps a reference to the tween, so pass members here, not locals.
        tween.SetTarget(*this).SetAutoKill(false).OnComplete([&tween] { tween.Rewind(); });
        tween.Pause();
    };
    // Without a profile the getter gives 0 and the setter does nothing, so the tween can be built
    // either way.
    BeAttackChromaticATween =
        tweens.ToFloat([this] { return chromaticAberration ? chromaticAberration->intensity.value : 0.0f; },
                       [this](float v) {
                           if (chromaticAberration) chromaticAberration->intensity.Override(v);
                       },
                       TargetChromaticAIntensity, DamageEffectTime);
    BeAttackChromaticATween.SetEase(engine::Ease::InBounce);
    keep(BeAttackChromaticATween);
    // Both vignette tweens use the same duration, so intensity and smoothness reach their targets
    // together, 0.45 and 0.6 with the defaults.
    BeAttackVignetteIntensity = tweens.ToFloat([this] { return vignette ? vignette->intensity.value : 0.0f; },
                                               [this](float v) {
                                                   if (vignette) vignette->intensity.Override(v);
                                               },
                                               DamageVignetteIntensity, ChromaticAEffectTime);
    keep(BeAttackVignetteIntensity);
    BeAttackVignetteSmooth = tweens.ToFloat([this] { return vignette ? vignette->smoothness.value : 0.0f; },
                                            [this](float v) {
                                                if (vignette) vignette->smoothness.Override(v);
                                            },
                                            DamageVignetteSmooth, ChromaticAEffectTime);
    keep(BeAttackVignetteSmooth);
}

void PostManager::BeAttackPost() {
    if (OpenBeAttackPost && chromaticAberration) {
        chromaticAberration->active = true;
        // Back to the recorded value first, so a hit during a running pulse does not start from a
        // flared one.
        chromaticAberration->intensity.Override(InitChromaticAberration);
        BeAttackChromaticATween.Restart();
    }
    // The shake needs no profile and still happens when both effects are missing.
    if (OpenCameraShock)
        if (engine::CameraImpulseSource* source = impulseSource.Get()) source->GenerateImpulse();
    if (OpenVignette && vignette) {
        vignette->active = true;
        // The colour is set at once, not tweened; OnDestroy puts the recorded one back.
        vignette->color.Override(DamageVignetteColor);
        vignette->intensity.Override(InitVignetteIntensity);
        vignette->smoothness.Override(InitVignetteSmooth);
        BeAttackVignetteIntensity.Restart();
        BeAttackVignetteSmooth.Restart();
    }
}

// Recording again right after the swap matters: the pointers would otherwise still lead into the
// old profile.
void PostManager::ChangePost(std::shared_ptr<engine::PostProcessProfile> volumeProfile) {
    CurpostProfile = std::move(volumeProfile);
    RecordInitialValues();
}

// The profile is shared with the volume and outlives the game: it is handed back as it was authored.
void PostManager::OnDestroy() {
    if (chromaticAberration) chromaticAberration->intensity.value = InitChromaticAberration;
    if (vignette) {
        vignette->intensity.value = InitVignetteIntensity;
        vignette->smoothness.value = InitVignetteSmooth;
        vignette->color.value = InitVignetteColor;
    }
}

bool PostManager::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "BeAttackPost") {
        BeAttackPost();
        return true;
    }
    return false;
}

} // namespace Quarn::Manager
