#pragma once
// Where voices are heard. The audio manager decides what plays, how loud and for how long; a backend
// only starts, adjusts and stops voices. NullAudioBackend records everything for headless runs and tests.
#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using VoiceId = uint32_t; // 0 is no voice

struct VoiceStart {
    VoiceId id = 0;
    std::string group; // empty for a plain audio source
    std::string variation;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1; // requested volume times the group's volume
    bool spatial = false;
    Vector3 position;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // gain: 0..1 after bus, distance and fades; pan: -1 (left) .. 1 (right).
    virtual void Start(const VoiceStart& voice, float gain, float pan) = 0;
    virtual void SetGain(VoiceId voice, float gain, float pan) = 0;
    virtual void Stop(VoiceId voice) = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    struct Played {
        VoiceStart voice;
        float gain;
        float pan;
    };

    void Start(const VoiceStart& voice, float gain, float pan) override;
    void SetGain(VoiceId voice, float gain, float pan) override;
    void Stop(VoiceId voice) override;

    // Every start, in order.
    const std::vector<Played>& Plays() const { return plays_; }
    std::vector<Played> PlaysOf(std::string_view group) const;
    const std::vector<VoiceId>& Stops() const { return stops_; }
    // Voices started and not yet stopped, with their current gain.
    bool IsLive(VoiceId voice) const { return live_.count(voice) != 0; }
    float Gain(VoiceId voice) const;
    size_t LiveCount() const { return live_.size(); }
    void Clear();

private:
    std::vector<Played> plays_;
    std::vector<VoiceId> stops_;
    std::map<VoiceId, float> live_;
};

} // namespace engine
