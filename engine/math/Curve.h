#pragma once
// A curve of keys evaluated at a value: cubic Hermite between keys, held flat outside them.
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);

    static Curve Constant(float value);
    static Curve Linear(float t0, float v0, float t1, float v1);
    // Smooth ease from (t0, v0) to (t1, v1) with flat ends.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    void AddKey(CurveKey key);
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

private:
    std::vector<CurveKey> keys_;  // sorted by time
};

} // namespace engine
