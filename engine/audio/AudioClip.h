#pragma once
// A sound held in memory: mono 16-bit samples at one rate, rendered once at load.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr int kSampleRate = 22050;

    std::string name;
    int sampleRate = kSampleRate;
    std::vector<int16_t> samples;

    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

} // namespace engine
