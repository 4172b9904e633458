/*
 * Picks the post-processing settings for a scene from its enabled volumes. Volumes join the
 * registry while enabled, and Evaluate takes the one with the highest priority instead of blending
 * several, copying its active, overridden values over a default state.
 */
#include "engine/render/PostProcessVolume.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void PostProcessVolume::OnEnable() {
    scene().Service<RenderRegistry>().Add(*this);
}
void PostProcessVolume::OnDisable() {
    scene().Service<RenderRegistry>().Remove(*this);
}

PostProcessState PostProcessVolume::Evaluate(Scene& scene) {
    PostProcessState state;
    const PostProcessVolume* best = nullptr;
    // Volumes without a profile are passed over. The strict comparison leaves a tie with the one
    // listed first.
    for (const PostProcessVolume* v : scene.Service<RenderRegistry>().volumes())
        if (v->profile && (!best || v->priority > best->priority)) best = v;
    if (!best) return state;
    // Weight scales the two intensities, so 0.4 at weight 0.5 gives 0.2; colour, centre and
    // smoothness apply unscaled.
    const float w = Mathf::Clamp01(best->weight);
    const ChromaticAberration& ca = best->profile->chromaticAberration;
    if (ca.active && ca.intensity.overrideState)
        state.chromaticAberration = Mathf::Clamp01(ca.intensity.value) * w;
    const Vignette& vg = best->profile->vignette;
    if (vg.active) {
        if (vg.color.overrideState) state.vignetteColor = vg.color.value;
        if (vg.center.overrideState) state.vignetteCenter = vg.center.value;
        if (vg.intensity.overrideState) state.vignetteIntensity = Mathf::Clamp01(vg.intensity.value) * w;
        if (vg.smoothness.overrideState)
            state.vignetteSmoothness = Mathf::Clamp(vg.smoothness.value, 0.01f, 1.0f);
    }
    return state;
}

} // namespace engine
