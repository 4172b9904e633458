#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/render/ParticleSystem.h"

namespace Quarn::VFX {

// A pooled effect that is started at a size and may hide itself after a delay.
class AutoCleanVFX : public engine::Component {
public:
    float AutoCleanTime = 0;
    engine::Vector3 InitScale = engine::Vector3::One();
    engine::Ref<engine::ParticleSystem> particleSystem;

    // DelayHide -1: never hide.
    void StartVFX(float scale, float DelayHide);
    void ResetScale();
    void ZoomScale(float scale);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine DoAutoClean();
};

} // namespace Quarn::VFX
