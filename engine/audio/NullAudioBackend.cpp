/*
 * Keeps a log of starts and stops and the current gain of live voices, playing nothing.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {

void NullAudioBackend::Start(const VoiceStart& voice, float gain, float pan) {
    plays_.push_back({voice, gain, pan});
    live_[voice.id] = gain;
}

void NullAudioBackend::SetGain(VoiceId voice, float gain, float) {
    // An unknown voice is ignored rather than added, which would make it look live.
    if (auto it = live_.find(voice); it != live_.end()) it->second = gain;
}

void NullAudioBackend::Stop(VoiceId voice) {
    // Only a live voice is logged, so a second stop, or one after Clear, adds no entry.
    if (live_.erase(voice)) stops_.push_back(voice);
}

std::vector<NullAudioBackend::Played> NullAudioBackend::PlaysOf(std::string_view group) const {
    std::vector<Played> out;
    for (const Played& p : plays_)
        if (p.voice.group == group) out.push_back(p);
    return out;
}

float NullAudioBackend::Gain(VoiceId voice) const {
    auto it = live_.find(voice);
    return it == live_.end() ? 0.0f : it->second;
}

void NullAudioBackend::Clear() {
    plays_.clear();
    stops_.clear();
    live_.clear();
}

} // namespace engine
