// The crowd step's own roundings and lengths give exactly what the library's forms give: a value one
// off, or a length one unit of the last place off, would move a creature and change a whole game.
#include "engine/nav/NavMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace engine::navmath;

namespace {

// The library's forms where they are defined; beyond int (and for NaN) the conversion is undefined and the
// crowd step's forms give INT_MIN, as the x86 conversion does.
bool WithinInt(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }
int LibraryFloor(float v) { return WithinInt(v) ? static_cast<int>(std::floor(v)) : INT_MIN; }
int LibraryCeil(float v) { return WithinInt(v) ? static_cast<int>(std::ceil(v)) : INT_MIN; }

// Values at the edges: whole numbers and their neighbours, tiny, huge, the ends of int, NaN, infinities.
std::vector<float> EdgeValues() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1e-30f, -1e-30f, 1e-45f, -1e-45f,
                            8388607.5f, -8388607.5f, 8388608.0f, 16777217.0f, 2147483520.0f,
                            -2147483648.0f, 2147483648.0f, -2147483904.0f, 3e9f, -3e9f, 1e30f, -1e30f,
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf,
                            std::numeric_limits<float>::quiet_NaN()};
    for (int k = -300; k <= 300; ++k) {
        const float whole = static_cast<float>(k);
        v.insert(v.end(), {whole, std::nextafter(whole, inf), std::nextafter(whole, -inf), whole * 0.37f});
    }
    return v;
}

TEST(NavMath, RoundingsMatchTheLibraryAtTheEdgesAndOverRandomFloats) {
    std::vector<float> values = EdgeValues();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> metres(-600.0f, 600.0f);
    for (int i = 0; i < 200000; ++i)
        values.push_back(metres(random));
    // Every bit pattern class too: random words as floats.
    for (int i = 0; i < 200000; ++i)
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    for (float v : values) {
        ASSERT_EQ(FloorToInt(v), LibraryFloor(v)) << "floor of " << v;
        ASSERT_EQ(CeilToInt(v), LibraryCeil(v)) << "ceil of " << v;
    }
}

TEST(NavMath, PlanarLengthIsTheLibrarysHypotBitForBit) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::pair<float, float>> pairs = {
        {0, 0},     {3, 4},          {-3, 4},        {1e-30f, 1e-30f}, {1e-45f, 0},    {1e30f, 1e30f},
        {3e38f, 3e38f}, {inf, nan},   {nan, inf},     {-inf, 1},        {nan, 1},       {0.1f, 0.0f},
        {0.0706f, 0.0707f}, {std::numeric_limits<float>::max(), 1}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> speed(-12.0f, 12.0f), metres(-600.0f, 600.0f);
    for (int i = 0; i < 200000; ++i) {
        pairs.emplace_back(speed(random), speed(random));
        pairs.emplace_back(metres(random), metres(random));
        pairs.emplace_back(std::bit_cast<float>(static_cast<uint32_t>(random())),
                           std::bit_cast<float>(static_cast<uint32_t>(random())));
    }
    for (const auto& [x, z] : pairs) {
        const float ours = PlanarLength(x, z), library = std::hypot(x, z);
        if (std::isnan(library)) {
            ASSERT_TRUE(std::isnan(ours)) << x << ", " << z;
            continue;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(ours), std::bit_cast<uint32_t>(library)) << x << ", " << z;
    }
}

} // namespace
