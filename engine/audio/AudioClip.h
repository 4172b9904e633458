#pragma once
// A sound held in memory: mono 16-bit samples at one rate, rendered once at load (or only measured, in a
// game nobody hears: see SoundBank::SetSilent).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr int kSampleRate = 22050;

    std::string name;
    int sampleRate = kSampleRate;
    std::vector<int16_t> samples;
    // Its length in samples: samples.size() when rendered; a silent clip has the length and no samples.
    size_t frames = 0;

    float length() const { return sampleRate > 0 ? float(frames) / float(sampleRate) : 0.0f; }
};

} // namespace engine
