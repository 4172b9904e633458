/*
 * Turns impulse requests, made by call or by named message, into a list of timed shakes that is
 * summed on demand. Add keeps out values that would spoil the sum, AfterUpdate ages and drops
 * entries, and Displacement only reads them.
 */
#include "engine/render/CameraImpulse.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CameraImpulseSource::GenerateImpulse(Vector3 velocity) {
    scene().Service<CameraImpulses>().Add(velocity, duration, frequency);
}

bool CameraImpulseSource::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "GenerateImpulse") {
        GenerateImpulse();
        return true;
    }
    if (name == "GenerateImpulseWithForce") {
        const float* force = std::get_if<float>(&arg);
        const int* whole = std::get_if<int>(&arg);
        GenerateImpulseWithForce(force ? *force : (whole ? static_cast<float>(*whole) : 1.0f));
        return true;
    }
    return false;
}

void CameraImpulses::Add(Vector3 velocity, float duration, float frequency) {
    if (!(duration > 0) || !std::isfinite(duration)) return; // a shake of no length is no shake
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) return;
    // A non-finite frequency becomes 0, whose sine is 0: the impulse moves nothing but stays in
    // the list until its duration ends.
    impulses_.push_back({velocity, duration, std::isfinite(frequency) ? frequency : 0.0f, 0.0f});
}

Vector3 CameraImpulses::Displacement() const {
    Vector3 sum;
    for (const Impulse& i : impulses_) {
        // With duration 0.4, frequency 12 and age 0.1, left is 0.75 and the factor is sin(2.4π) ×
        // 0.5625, about 0.53.
        float left = 1 - i.age / i.duration;
        if (left <= 0) continue;
        sum += i.velocity * (std::sin(2 * kPi * i.frequency * i.age) * left * left);
    }
    return sum;
}

void CameraImpulses::AfterUpdate(float dt) {
    for (Impulse& i : impulses_)
        i.age += dt;
    std::erase_if(impulses_, [](const Impulse& i) { return i.age >= i.duration; });
}

} // namespace engine
