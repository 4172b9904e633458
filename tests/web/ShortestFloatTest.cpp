// The web build's stand-in for the floating-point std::to_chars writes exactly what the real one writes.
#include "app/web/compat/ShortestFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// Gives the expected text. Without a format argument, std::to_chars picks the shortest digits that
// read back to the same value, far fewer than 64 characters.
template <class Float>
std::string Real(Float v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(ec, std::errc{});
    return std::string(buffer, end);
}

// Gives the text under test. A null end is reported and turned into an empty string, so the
// comparison fails too and no string is built from null.
template <class Float>
std::string Ours(Float v) {
    char buffer[64];
    char* end = holdout::compat::ShortestFloat(buffer, buffer + sizeof buffer, v);
    EXPECT_NE(end, nullptr);
    return end ? std::string(buffer, end) : std::string();
}

TEST(ShortestFloat, WritesWhatToCharsWritesForChosenValues) {
    const float floats[] = {0.0f, -0.0f, 1.0f, -1.0f, 25.0f, 12.5f, 0.1f, 0.3f, 1.0f / 3.0f, 100.0f, 1e6f,
                            1234567.0f, 123456.0f, 1e7f, 0.0001f, 0.001f, 1e-5f, 3.4028235e38f, 1.17549435e-38f,
                            1e-45f, 16777216.0f, 16777217.0f, 999999.94f, 2.5f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // Text is compared, not value, so -0.0f has to come out as "-0" although it equals 0.0f.
    for (float v : floats) EXPECT_EQ(Ours(v), Real(v)) << "float " << Real(v);
    const double doubles[] = {0.1, 1.0 / 3.0, 1e21, 1e22, 123456789012345678.0, 5e-324, 1.7976931348623157e308,
                              0.000123, 480.0, -2.75};
    for (double v : doubles) EXPECT_EQ(Ours(v), Real(v)) << "double " << Real(v);
    EXPECT_EQ(Ours(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(ShortestFloat, WritesWhatToCharsWritesForAnyBitPattern) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // NaN is the one value that differs from itself; its bit patterns are passed over.
        if (f != f) continue;
        ASSERT_EQ(Ours(f), Real(f)) << "bits " << std::bit_cast<uint32_t>(f);
    }
    // Game-sized values: whole numbers, halves, tenths.
    for (int i = -20000; i <= 20000; ++i) {
        ASSERT_EQ(Ours(static_cast<float>(i) / 10.0f), Real(static_cast<float>(i) / 10.0f));
        ASSERT_EQ(Ours(static_cast<float>(i) / 2.0f), Real(static_cast<float>(i) / 2.0f));
    }
}

TEST(ShortestFloat, RefusesABufferTooShort) {
    char buffer[4];
    // "12.5" is four characters and fills the buffer exactly, so the returned end is the buffer's
    // end.
    EXPECT_EQ(holdout::compat::ShortestFloat(buffer, buffer + sizeof buffer, 12.5f), buffer + 4);
    // "12.25" needs a fifth character, which gives null.
    EXPECT_EQ(holdout::compat::ShortestFloat(buffer, buffer + sizeof buffer, 12.25f), nullptr);
}

} // namespace
