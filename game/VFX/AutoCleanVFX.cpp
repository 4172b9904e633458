#include "game/VFX/AutoCleanVFX.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Quarn::VFX {

void AutoCleanVFX::Awake() {
    InitScale = transform().localScale();
    if (!particleSystem) particleSystem = gameObject().GetComponentInChildren<engine::ParticleSystem>(true);
}

// The base size is taken again at the first start, so an effect scaled before then keeps that size as
// its base.
void AutoCleanVFX::Start() { InitScale = transform().localScale(); }

void AutoCleanVFX::StartVFX(float scale, float DelayHide) {
    if (engine::ParticleSystem* ps = particleSystem.Get()) ps->Play();
    ResetScale();
    ZoomScale(scale);
    AutoCleanTime = DelayHide;
    gameObject().SetActive(true);
    if (DelayHide != -1.0f) StartCoroutine(DoAutoClean(), "DoAutoClean");
}

void AutoCleanVFX::ResetScale() { transform().SetLocalScale(InitScale); }

void AutoCleanVFX::ZoomScale(float scale) { transform().SetLocalScale(InitScale * scale); }

engine::Routine AutoCleanVFX::DoAutoClean() {
    co_await engine::Wait::Seconds(AutoCleanTime);
    gameObject().SetActive(false);
}

} // namespace Quarn::VFX
