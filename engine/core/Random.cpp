/*
 * Draws numbers from one shared PCG32 generator, with a queue of scripted values in front of it.
 * Both Range overloads take from the queue first, and the other draws are built on them, so a
 * script steers every kind of draw. Scripted values are not clamped to the range asked for.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <deque>

namespace engine::Random {
namespace {

// PCG32 (O'Neill): small, fast, and identical on every platform.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;

    void Seed(uint64_t seed) {
        state = 0;
        // The increment must be odd for the generator to run through its full period, hence the
        // low bit.
        inc = (seed << 1u) | 1u;
        Next();
        state += 0x853c49e6748fea9bULL ^ seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // Rotates right by rot. The mask keeps the left shift at 0 when rot is 0, since shifting
        // by 32 would be undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
};

Pcg32& gen() {
    static Pcg32 g;
    return g;
}
std::deque<double>& script() {
    static std::deque<double> s;
    return s;
}

bool TakeScripted(double& out) {
    auto& s = script();
    if (s.empty()) return false;
    out = s.front();
    s.pop_front();
    return true;
}

} // namespace

void Seed(uint64_t seed) { gen().Seed(seed); }

int Range(int minInclusive, int maxExclusive) {
    double scripted;
    if (TakeScripted(scripted)) return static_cast<int>(scripted);
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Scales the 32-bit draw to the span by multiply and shift: for Range(0, 10), a draw of
    // 2147483648 gives 21474836480 >> 32 = 5.
    return static_cast<int>(minInclusive + static_cast<int64_t>((gen().Next() * span) >> 32));
}

float Range(float min, float max) {
    double scripted;
    if (TakeScripted(scripted)) return static_cast<float>(scripted);
    // Dividing by the largest draw, 2^32 - 1, lets u reach exactly 1, so max is included.
    double u = gen().Next() / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

float Value() { return Range(0.0f, 1.0f); }

Vector2 InsideUnitCircle() {
    float angle = Range(0.0f, 2.0f * kPi);
    // Area grows with the square of the radius; the square root keeps points from crowding the
    // centre.
    float r = std::sqrt(Value());
    return {std::cos(angle) * r, std::sin(angle) * r};
}

Vector3 InsideUnitSphere() {
    // Draws points in the enclosing cube until one lies in the sphere, so the number of draws used
    // varies.
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

void Script(std::vector<double> next) {
    for (double v : next) script().push_back(v);
}
void ClearScript() { script().clear(); }
size_t ScriptedLeft() { return script().size(); }

} // namespace engine::Random
