#pragma once
// A particle emitter's state. The renderer draws its particles as billboards.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

// Emission settings (content data).
struct ParticleSettings {
    float duration = 1.0f;
    bool looping = false;
    float startLifetime = 0.6f;
    float startSpeed = 3.0f;
    float startSize = 0.3f;
    Color startColor = Color::White();
    int burstCount = 12;
    float rate = 0.0f;  // particles per second while playing, besides the burst
};

class ParticleSystem : public Component {
public:
    ParticleSettings settings;

    // Restarts from the beginning: time 0, the burst emitted again.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // Times Play was called: lets the renderer restart its particles.
    int playCount() const { return playCount_; }

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    float time_ = 0;
    int playCount_ = 0;
};

} // namespace engine
