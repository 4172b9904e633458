/*
 * Emits, moves and retires particles on the CPU and writes them out as instances for drawing. Two
 * clocks run side by side: Update advances time_ and ends a one-shot effect, while Simulate
 * advances cycleTime_ and decides births. Play links them by raising playCount_, which Simulate
 * compares with simulatedPlay_ to start a new run. Within a step, living particles age and move
 * first and births come after, so a newborn is first moved in the next step. AppendInstances reads
 * the result without changing it.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/Json.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Births in one step at most: a long stall does not flood the system.
constexpr int kMaxBirthsPerStep = 4096;

// Holds the first value before the first key and the last value after the last one, and
// interpolates in between: keys (0, 1) and (1, 0.5) give 0.75 at life 0.5.
template <class Key, class Value, class Get>
Value AtLife(const std::vector<Key>& keys, float life, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (life <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (life > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        const float span = b.time - a.time;
        const float t = span > 0 ? (life - a.time) / span : 1.0f;
        return get(a) + (get(b) - get(a)) * t;
    }
    return get(keys.back());
}

float SizeAt(const ParticleSettings& s, float life) {
    return AtLife(s.sizeOverLife, life, 1.0f, [](const LifeKey& k) { return k.value; });
}

Color ColorAt(const ParticleSettings& s, float life) {
    if (s.colorOverLife.empty()) return Color::White();
    if (life <= s.colorOverLife.front().time) return s.colorOverLife.front().color;
    for (size_t i = 1; i < s.colorOverLife.size(); ++i) {
        const LifeColorKey& b = s.colorOverLife[i];
        if (life > b.time) continue;
        const LifeColorKey& a = s.colorOverLife[i - 1];
        const float span = b.time - a.time;
        return Color::Lerp(a.color, b.color, span > 0 ? (life - a.time) / span : 1.0f);
    }
    return s.colorOverLife.back().color;
}

// A direction within `degrees` of `axis` (unit), evenly over the cap.
Vector3 WithinCone(Vector3 axis, float degrees, float u, float v) {
    if (degrees <= 0) return axis;
    const float cosMax = std::cos(std::min(degrees, 180.0f) * kDeg2Rad);
    // Drawing the cosine uniformly, not the angle, keeps directions from crowding at the axis. For
    // 180 degrees cosMax is -1, so u = 0.5 gives cosT = 0, the equator.
    const float cosT = 1.0f - u * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = v * 2.0f * kPi;
    // Crossing Up with a nearly vertical axis would give almost no vector to normalise, so Right
    // stands in there.
    const Vector3 helper = std::fabs(axis.y) < 0.99f ? Vector3::Up() : Vector3::Right();
    const Vector3 x = Vector3::Cross(helper, axis).Normalized();
    const Vector3 y = Vector3::Cross(axis, x);
    return axis * cosT + x * (sinT * std::cos(phi)) + y * (sinT * std::sin(phi));
}

} // namespace

// Particles from an earlier run stay alive. The raised count makes the next Simulate reset its
// cycle and fire the opening bursts.
void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::OnEnable() { scene().Service<RenderRegistry>().Add(*this); }

void ParticleSystem::OnDisable() {
    if (RenderRegistry* r = scene().FindService<RenderRegistry>()) r->Remove(*this);
    // A pooled effect comes back without the last use's particles.
    particles_.clear();
    // A Play that no step has picked up yet counts as handled, so its opening burst does not fire
    // on return; the next Play raises the count again.
    simulatedPlay_ = playCount_;
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::DeltaTime();
    // Waits out the longest lifetime after emission ends, so isPlaying stays true while the last
    // particles may still be visible.
    if (time_ >= settings.duration + settings.startLifetime.max && !settings.looping) playing_ = false;
}

float ParticleSystem::Next01() {
    // xorshift32: the look of effects never touches the game's random source.
    uint32_t x = rng_;
    // Zero would map to itself for ever, so the state must be non-zero; SetSeed and Simulate see
    // to that.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng_ = x;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

Vector3 ParticleSystem::EmitterOrigin() const {
    if (const Transform* target = follow.Get()) return target->position() + followOffset;
    return transform().position();
}

void ParticleSystem::Emit(int count, const Vector3& origin, const Quaternion& rotation) {
    const ParticleSettings& s = settings;
    // Births beyond the free room are dropped, not queued. The room can be negative if
    // maxParticles was lowered while particles live.
    count = std::min(count, s.maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    const float scale = std::fabs(transform().lossyScale().x);
    const bool local = s.space == ParticleSpace::Local;
    const Vector3 axis = s.direction.SqrMagnitude() > 1e-12f ? s.direction.Normalized() : Vector3::Up();
    for (int i = 0; i < count; ++i) {
        Vector3 offset, dir;
        const float a = Next01(), b = Next01(), c = Next01();
        switch (s.shape) {
        case ParticleShape::Point:
            dir = WithinCone(axis, s.spread, a, b);
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = WithinCone(Vector3::Up(), s.shape == ParticleShape::Sphere ? 180.0f : 90.0f, a, b);
            // The cube root fills the volume evenly: c = 0.125 gives half the radius, which
            // encloses an eighth of the sphere.
            offset = dir * (s.radius * std::cbrt(c));
            break;
        }
        case ParticleShape::Box:
            offset = {(a - 0.5f) * s.boxSize.x, (b - 0.5f) * s.boxSize.y, (c - 0.5f) * s.boxSize.z};
            dir = WithinCone(axis, s.spread, Next01(), Next01());
            break;
        case ParticleShape::Cone: {
            // From a disc of `radius`, outward as far as the cone's angle at the disc's rim.
            const float r = s.radius * std::sqrt(a), phi = b * 2.0f * kPi;
            offset = {r * std::cos(phi), 0, r * std::sin(phi)};
            // Tilt grows with distance from the centre: at half the radius, a 25 degree cone sends
            // a particle out at 12.5 degrees.
            const float rim = s.radius > 0 ? r / s.radius : c;
            const float tilt = std::min(s.angle, 89.0f) * kDeg2Rad * rim;
            const Vector3 out = s.radius > 0 ? Vector3(std::cos(phi), 0, std::sin(phi))
                                             : Vector3(std::cos(c * 2.0f * kPi), 0, std::sin(c * 2.0f * kPi));
            dir = Vector3::Up() * std::cos(tilt) + out * std::sin(tilt);
            break;
        }
        }
        Particle p;
        const Vector3 start = offset * scale;
        const Vector3 velocity = dir * (s.startSpeed.At(Next01()) * scale);
        // Scale is applied at birth in both spaces. Local particles leave out the emitter's origin
        // and rotation, which AppendInstances adds at each draw.
        p.position = local ? start : origin + rotation * start;
        p.velocity = local ? velocity : rotation * velocity;
        p.lifetime = std::max(s.startLifetime.At(Next01()), 1e-3f);
        p.size = s.startSize.At(Next01()) * scale;
        p.seed = rng_;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    const ParticleSettings& s = settings;
    if (rng_ == 0) rng_ = (Id().index * 2654435761u) ^ 0x9e3779b9u ^ static_cast<uint32_t>(playCount_);
    if (rng_ == 0) rng_ = 1;
    dt = std::max(dt, 0.0f);

    // Age and move what lives; the dead are swapped out.
    const float scale = std::fabs(transform().lossyScale().x);
    const float fall = s.gravity * scale * dt;
    const Vector3 push = s.force * (scale * dt);
    // Exponential decay makes the slowing independent of step length: two steps of dt/2 keep the
    // same share of speed as one of dt.
    const float keep = s.drag > 0 ? std::exp(-s.drag * dt) : 1.0f;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still aged in
            // this step. Particle order is not preserved.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = p.velocity * keep + push;
        p.velocity.y -= fall;
        p.position += p.velocity * dt;
        ++i;
    }

    // Emission follows the component's play state.
    if (simulatedPlay_ != playCount_) {
        // Runs even when dt is 0, so an effect started while time stands still shows its opening
        // burst.
        simulatedPlay_ = playCount_;
        cycleTime_ = 0;
        cycle_ = 0;
        rateCarry_ = 0;
        const Vector3 origin = EmitterOrigin();
        const Quaternion rotation = transform().rotation();
        Emit(s.burstCount, origin, rotation);
        for (const ParticleBurst& b : s.bursts)
            if (b.time <= 0) Emit(b.count, origin, rotation);
    }
    if (!playing_ || dt <= 0) return;
    const Vector3 origin = EmitterOrigin();
    const Quaternion rotation = transform().rotation();
    const float before = cycleTime_;
    cycleTime_ += dt;
    if (s.rate > 0) {
        // A one-shot emits just for the part of the step inside its duration: with duration 1,
        // before 0.95 and dt 0.1, that is 0.05 s.
        const float end = s.looping ? dt : std::max(0.0f, std::min(cycleTime_, s.duration) - before);
        // Fractions carry over between steps: 10 per second at 0.016 s adds 0.16 a step, so the
        // seventh step reaches 1.12, emits one and keeps 0.12.
        rateCarry_ += end * s.rate;
        const int births = std::min(static_cast<int>(rateCarry_), kMaxBirthsPerStep);
        rateCarry_ -= static_cast<float>(births);
        if (rateCarry_ > 1) rateCarry_ = 0; // capped: drop the backlog
        Emit(births, origin, rotation);
    }
    // Open at the start and closed at the end, so a burst on a step boundary fires once. Bursts at
    // time 0 fire at the start of the cycle instead.
    for (const ParticleBurst& b : s.bursts)
        if (b.time > before && b.time <= cycleTime_) Emit(b.count, origin, rotation);
    if (s.looping && s.duration > 0 && cycleTime_ >= s.duration) {
        // With duration 1, a step from 0.9 to 1.1 wraps to 0.1, and bursts up to 0.1 fire now
        // because the next step looks past that time. A step spanning several cycles gives one
        // opening burst. A zero duration is kept out of fmod.
        cycleTime_ = std::fmod(cycleTime_, s.duration);
        ++cycle_;
        Emit(s.burstCount, origin, rotation);
        for (const ParticleBurst& b : s.bursts)
            if (b.time <= cycleTime_) Emit(b.count, origin, rotation);
    }
}

void ParticleSystem::AppendInstances(std::vector<ParticleInstance>& out) const {
    const ParticleSettings& s = settings;
    const bool local = s.space == ParticleSpace::Local;
    const Vector3 origin = EmitterOrigin();
    const Quaternion rotation = transform().rotation();
    const bool stretched = s.stretch > 0;
    // Size and colour over life looked up from small tables rather than walked per particle.
    constexpr int kSteps = 32;
    float sizes[kSteps + 1];
    Color colors[kSteps + 1];
    for (int i = 0; i <= kSteps; ++i) {
        const float life = static_cast<float>(i) / kSteps;
        sizes[i] = SizeAt(s, life);
        colors[i] = ColorAt(s, life) * s.startColor;
    }
    const size_t first = out.size();
    out.resize(first + particles_.size());
    ParticleInstance* to = out.data() + first;
    for (const Particle& p : particles_) {
        const float at = p.age / p.lifetime * kSteps;
        // Capped so that k + 1 stays inside the table: at life 1, `at` is 32, k is 31 and f is 1,
        // which yields the last entry.
        const int k = std::min(static_cast<int>(at), kSteps - 1);
        const float f = at - static_cast<float>(k);
        const float size = p.size * (sizes[k] + (sizes[k + 1] - sizes[k]) * f);
        const Color c = Color::Lerp(colors[k], colors[k + 1], f);
        const Vector3 pos = local ? origin + rotation * p.position : p.position;
        ParticleInstance& inst = *to++;
        inst.position[0] = pos.x;
        inst.position[1] = pos.y;
        inst.position[2] = pos.z;
        inst.size = size;
        if (stretched) {
            const Vector3 v = local ? rotation * p.velocity : p.velocity;
            const float speed = v.Magnitude();
            // A particle almost at rest has no usable direction, so it stands upright instead of
            // dividing by a speed near zero.
            const Vector3 axis = speed > 1e-5f ? v / speed : Vector3::Up();
            inst.axis[0] = axis.x;
            inst.axis[1] = axis.y;
            inst.axis[2] = axis.z;
            inst.length = size + speed * s.stretch;
        } else {
            inst.axis[0] = inst.axis[1] = inst.axis[2] = 0;
            inst.length = size;
        }
        inst.color[0] = c.r;
        inst.color[1] = c.g;
        inst.color[2] = c.b;
        inst.color[3] = c.a;
    }
}

void SimulateParticles(Scene& scene, float dt) {
    RenderRegistry* registry = scene.FindService<RenderRegistry>();
    if (!registry) return;
    for (ParticleSystem* ps : registry->particleSystems())
        if (ps->isActiveAndEnabled()) ps->Simulate(dt);
}

} // namespace engine
