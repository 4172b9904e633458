/*
 * Plays voices through SDL_mixer and keeps track of which voice holds which channel. Open sets up
 * the device and hands its actual rate and channel count to the constructor, and ChunkFor converts
 * clips to match. Start records each pairing in both ownerOf_ and channelOf_, which must agree,
 * and SetGain and Stop look voices up there. A clip that ends by itself leaves its pairing in
 * place until Stop is called or the channel is used again.
 */
#include "engine/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Each failure undoes the steps that had succeeded, and the error text is fetched before the
// shutdown calls.
std::shared_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error, int mixChannels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("cannot open the audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // The device may differ from what was asked for. Another rate or channel count is handled in
    // ChunkFor, but its samples are 16-bit, so another format is refused.
    if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels < 1) {
        error = "the audio device does not take 16-bit samples";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::shared_ptr<SdlAudioBackend>(new SdlAudioBackend(frequency, channels, mixChannels));
}

SdlAudioBackend::SdlAudioBackend(int frequency, int channels, int mixChannels)
    : frequency_(frequency), outputChannels_(channels) {
    int allocated = Mix_AllocateChannels(std::max(1, mixChannels));
    // Sized by what the mixer really allocated. Id 0 marks a channel without an owner.
    ownerOf_.assign(size_t(allocated), 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    // Playback must stop before the chunks go, as they point into the pcm buffers held by chunks_.
    Mix_HaltChannel(-1);
    for (auto& [clip, converted] : chunks_)
        Mix_FreeChunk(converted.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;

    Converted c;
    c.clip = clip;
    const std::vector<int16_t>& in = clip->samples;
    // Clip samples per device frame. From 22050 to 44100 it is 0.5, so 100 samples become 200
    // frames, and frame 3 lies halfway between samples 1 and 2.
    double ratio = double(clip->sampleRate) / double(frequency_);
    size_t frames = in.empty() ? 0 : size_t(double(in.size()) / ratio);
    c.pcm.resize(frames * size_t(outputChannels_));
    for (size_t f = 0; f < frames; ++f) {
        double at = double(f) * ratio;
        size_t i = size_t(at);
        double u = at - double(i);
        // The last frames may have no right-hand neighbour; the clamp repeats the final sample
        // instead of reading past the end.
        double a = in[std::min(i, in.size() - 1)], b = in[std::min(i + 1, in.size() - 1)];
        auto sample = int16_t(std::lround(a + (b - a) * u));
        for (int ch = 0; ch < outputChannels_; ++ch)
            c.pcm[f * size_t(outputChannels_) + size_t(ch)] = sample;
    }
    // The chunk refers to the pcm data without copying it. Moving c into the map keeps the
    // vector's buffer, so the pointer stays valid.
    c.chunk =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), Uint32(c.pcm.size() * sizeof(int16_t)));
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

// Expects pan from -1 (left) to 1 (right). Only the far side is turned down: 0.5 gives left 128
// and right 255.
void SdlAudioBackend::Apply(int channel, float gain, float pan) {
    Mix_Volume(channel, int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    auto left = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    auto right = Uint8(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
}

void SdlAudioBackend::Start(const VoiceStart& voice, float gain, float pan) {
    if (!voice.clip || voice.clip->samples.empty()) return;
    Mix_Chunk* chunk = ChunkFor(voice.clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, voice.loop ? -1 : 0);
    if (channel < 0 || size_t(channel) >= ownerOf_.size())
        return; // every channel busy: the voice stays silent
    // The previous voice has finished. Its entry must go, or a later Stop or SetGain with the old
    // id would act on the new voice.
    if (VoiceId previous = ownerOf_[size_t(channel)]) channelOf_.erase(previous);
    ownerOf_[size_t(channel)] = voice.id;
    channelOf_[voice.id] = channel;
    // Volume belongs to the channel, which still has the setting of the voice before.
    Apply(channel, gain, pan);
}

// Voices that never got a channel are not in the map and are ignored.
void SdlAudioBackend::SetGain(VoiceId voice, float gain, float pan) {
    auto it = channelOf_.find(voice);
    if (it != channelOf_.end()) Apply(it->second, gain, pan);
}

void SdlAudioBackend::Stop(VoiceId voice) {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return;
    Mix_HaltChannel(it->second);
    ownerOf_[size_t(it->second)] = 0;
    channelOf_.erase(it);
}

} // namespace engine
