#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::DeltaTime();
    if (time_ >= settings.duration + settings.startLifetime && !settings.looping) playing_ = false;
}

} // namespace engine
