#pragma once
// Voices in the browser through emscripten's OpenAL (Web Audio underneath): one buffer per clip, a fixed
// set of sources shared by the voices, panned by placing each source left or right of the listener.
#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace holdout::web {

class OpenAlAudioBackend final : public engine::AudioBackend {
public:
    // Null with `error` set when the browser gives no audio.
    static std::shared_ptr<OpenAlAudioBackend> Open(std::string& error, int sources = 32);
    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    void Start(const engine::VoiceStart& voice, float gain, float pan) override;
    void SetGain(engine::VoiceId voice, float gain, float pan) override;
    void Stop(engine::VoiceId voice) override;

private:
    OpenAlAudioBackend(void* device, void* context, std::vector<unsigned> sources);
    unsigned BufferFor(const std::shared_ptr<const engine::AudioClip>& clip);
    static void Apply(unsigned source, float gain, float pan);

    void* device_;
    void* context_;
    std::vector<unsigned> sources_;
    std::vector<engine::VoiceId> ownerOf_; // by source
    std::map<engine::VoiceId, size_t> sourceOf_;
    struct Buffer {
        std::shared_ptr<const engine::AudioClip> clip; // keeps the key alive
        unsigned id = 0;
    };
    std::map<const engine::AudioClip*, Buffer> buffers_;
};

} // namespace holdout::web
