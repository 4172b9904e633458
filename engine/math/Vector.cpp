/*
 * Measures angles between vectors, turns one direction into another and eases a position toward a
 * target. The signed angles take their size from Angle and their sign from a cross product.
 * SmoothDamp keeps its state in the caller's velocity, which must be passed back unchanged between
 * steps.
 */
#include "engine/math/Vector.h"

namespace engine {

float Vector2::Angle(Vector2 from, Vector2 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can take the ratio just past 1, where acos gives NaN.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    // Turning from +X to +Y is positive. Parallel and opposite vectors count as positive too,
    // since Sign(0) is 1.
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float angle = Angle(from, to);
    // With an axis of +Y, turning from +Z to +X gives +90.
    float s = Dot(axis, Cross(from, to));
    return s < 0.0f ? -angle : angle;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    float la = a.Magnitude(), lb = b.Magnitude();
    // A vector this short has no dependable direction to turn.
    if (la < kEpsilon || lb < kEpsilon) return LerpUnclamped(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    float dot = Mathf::Clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(dot);
    // Length blends apart from direction: lengths 2 and 4 at t = 0.5 give 3.
    float length = la + (lb - la) * t;
    if (theta < 1e-4f) return LerpUnclamped(na, nb, t).Normalized() * length;
    Vector3 dir;
    if (kPi - theta < 1e-4f) {
        // Opposite directions: turn through any axis perpendicular to a.
        Vector3 axis = Cross(na, std::fabs(na.y) < 0.99f ? Up() : Right()).Normalized();
        float ang = theta * t;
        // Rotates na by ang within the plane perpendicular to the chosen axis; the sine weights
        // below would divide by nearly 0.
        dir = na * std::cos(ang) + Cross(axis, na) * std::sin(ang);
    } else {
        float s = std::sin(theta);
        dir = na * (std::sin((1.0f - t) * theta) / s) + nb * (std::sin(t * theta) / s);
    }
    return dir.Normalized() * length;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 originalTarget = target;
    // Limits the pull by total distance, so the direction toward the target is kept.
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 result = target + (change + temp) * decay;
    // Never pass the target.
    if (Dot(originalTarget - current, result - originalTarget) > 0.0f) {
        // A positive dot means the step ended beyond the target, so it stops there at rest.
        result = originalTarget;
        velocity = Zero();
    }
    return result;
}

} // namespace engine
