#pragma once
// Voices on the sound card through SDL_mixer: one mixer channel per voice, clips converted to the
// device's rate and channel count the first time they play.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    // Opens the default audio device; null with `error` set when there is none.
    static std::shared_ptr<SdlAudioBackend> Open(std::string& error, int mixChannels = 32);
    ~SdlAudioBackend() override;

    void Start(const VoiceStart& voice, float gain, float pan) override;
    void SetGain(VoiceId voice, float gain, float pan) override;
    void Stop(VoiceId voice) override;

private:
    struct Converted {
        std::shared_ptr<const AudioClip> clip; // keeps the key alive
        std::vector<int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };

    SdlAudioBackend(int frequency, int channels, int mixChannels);
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    static void Apply(int channel, float gain, float pan);

    int frequency_;
    int outputChannels_;
    std::map<const AudioClip*, Converted> chunks_;
    std::map<VoiceId, int> channelOf_;
    std::vector<VoiceId> ownerOf_; // by mixer channel
};

} // namespace engine
