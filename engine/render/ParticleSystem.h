#pragma once
// A particle system: an emitter of billboards simulated on the CPU and drawn instanced by the renderer.
//
// Emission: `burstCount` particles at the start of each cycle of `duration` seconds, the `bursts` at their
// times in it, and `rate` per second while playing; never more than `maxParticles` alive. Each particle
// starts in the emitter's shape (a point, a sphere or hemisphere, a box, or a cone's base), moving along
// the shape's direction at a speed drawn from `startSpeed`, with a lifetime and size drawn from their
// ranges. It then falls by `gravity`, is pushed by `force` (wind), slowed by `drag`, and changes size and
// colour over its life. World-space particles stay where they were emitted as the emitter moves;
// local-space ones move with it. An emitter with a `follow` target emits around that target's position
// (rain above the player) without being its child.
//
// The simulation is visual only: it runs where frames are drawn (SimulateParticles, called by the window
// before each frame), never headless, and draws from a generator of its own, not the game's random source.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"

#include <cstdint>
#include <vector>

namespace engine {

class JsonNode;
class Scene;

struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float At(float t) const { return min + (max - min) * t; }
};

enum class ParticleShape : uint8_t { Point, Sphere, Hemisphere, Box, Cone };
enum class ParticleSpace : uint8_t { World, Local };

struct ParticleBurst {
    float time = 0; // seconds into each cycle
    int count = 0;
};

// A value over a particle's life (0 at birth, 1 at death): linear between up to four keys.
struct LifeKey {
    float time;
    float value;
};
struct LifeColorKey {
    float time;
    Color color;
};

// Emission settings (content data; see ReadParticleSettings).
struct ParticleSettings {
    float duration = 1.0f;
    bool looping = false;
    FloatRange startLifetime = 0.6f;
    FloatRange startSpeed{1.5f, 4.5f};
    FloatRange startSize = 0.3f;
    Color startColor = Color::White();
    int burstCount = 12; // at the start of each cycle
    std::vector<ParticleBurst> bursts;
    float rate = 0.0f; // particles per second while playing, besides the bursts
    int maxParticles = 1000;

    ParticleShape shape = ParticleShape::Hemisphere;
    float radius = 0.0f;          // sphere, hemisphere and cone base
    Vector3 boxSize{1, 1, 1};     // box
    float angle = 25.0f;          // cone half angle, degrees
    Vector3 direction{0, 1, 0};   // point and box: in the emitter's space
    float spread = 0.0f;          // point and box: degrees around `direction`
    float gravity = 3.0f;         // m/s² downward
    Vector3 force;                // m/s², world (wind)
    float drag = 1.0f;            // per second
    std::vector<LifeKey> sizeOverLife{{0, 1}, {1, 0.5f}};
    std::vector<LifeColorKey> colorOverLife{{0, Color::White()}, {1, Color(1, 1, 1, 0)}};
    ParticleSpace space = ParticleSpace::World;
    // Stretched billboards: above 0, a particle is drawn as long as its size plus its speed times this,
    // along its motion (rain streaks, sparks).
    float stretch = 0.0f;
};

// Reads the particle members of a content object (documented in content/particles/README.md) over
// `defaults`; the caller reads any other members itself. Throws ContentError naming the file and path.
ParticleSettings ReadParticleSettings(const JsonNode& node, ParticleSettings defaults = {});

// One live particle.
struct Particle {
    Vector3 position; // world, or the emitter's space
    Vector3 velocity;
    float age = 0, lifetime = 1;
    float size = 1; // start size
    uint32_t seed = 0;
};

// What the renderer draws per particle: 48 bytes.
struct ParticleInstance {
    float position[3];
    float size;    // width
    float axis[3]; // world direction of a stretched particle; zero for a camera-facing one
    float length;  // along the axis, for a stretched particle
    float color[4];
};

class ParticleSystem : public Component {
public:
    ParticleSettings settings;
    // Emit around this target's position instead of the emitter's (the emitter's rotation still applies).
    Ref<Transform> follow;
    Vector3 followOffset;

    // Restarts emission from the beginning: time 0, the bursts due again.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Stops emitting and drops every live particle.
    void Clear();
    // Fixes the random stream of the next emissions (by default each system seeds its own from its
    // object's id), for pictures that must not change with what else the scene holds.
    void SetSeed(uint32_t seed) { rng_ = seed ? seed : 1; }
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    int playCount() const { return playCount_; }

    // One simulation step of `dt` seconds (SimulateParticles calls it for every enabled system).
    void Simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Appends the live particles in world space, with their size and colour over life.
    void AppendInstances(std::vector<ParticleInstance>& out) const;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Emit(int count, const Vector3& origin, const Quaternion& rotation);
    float Next01();
    Vector3 EmitterOrigin() const;

    bool playing_ = false;
    float time_ = 0;
    int playCount_ = 0;
    // Simulation state, advanced by Simulate.
    std::vector<Particle> particles_;
    int simulatedPlay_ = 0;
    float cycleTime_ = 0;
    int cycle_ = 0;
    float rateCarry_ = 0;
    uint32_t rng_ = 0;
};

// Advances every enabled particle system of the scene by `dt` seconds; the window calls it once per drawn
// frame with the frame's game time.
void SimulateParticles(Scene& scene, float dt);

} // namespace engine
