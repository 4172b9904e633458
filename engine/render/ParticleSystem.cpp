#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::OnEnable() { scene().Service<RenderRegistry>().Add(*this); }

void ParticleSystem::OnDisable() {
    if (RenderRegistry* r = scene().FindService<RenderRegistry>()) r->Remove(*this);
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::DeltaTime();
    if (time_ >= settings.duration + settings.startLifetime && !settings.looping) playing_ = false;
}

} // namespace engine
