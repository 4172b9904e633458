/*
 * Plays the engine's voices through a fixed set of OpenAL sources. Open acquires the device,
 * context and sources and hands them to the object, which releases them in its destructor. Start
 * gives a voice a source that is not playing; ownerOf_ (source index to voice, 0 for none) and
 * sourceOf_ (voice to source index) must change together, because SetGain and Stop find a voice
 * through them. A clip's samples are uploaded on first use and then shared by later voices.
 */
#include "app/web/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace holdout::web {

// Each failure undoes the steps before it, sets `error` and returns null. At least one source is
// requested, even for a count of 0 or less.
std::shared_ptr<OpenAlAudioBackend> OpenAlAudioBackend::Open(std::string& error, int sources) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "the browser opens no audio device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "the browser's audio context cannot be made";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Gains come from the audio manager already (bus, distance, fades): the sources do no attenuation.
    alDistanceModel(AL_NONE);
    std::vector<ALuint> ids(static_cast<size_t>(std::max(1, sources)));
    alGenSources(static_cast<ALsizei>(ids.size()), ids.data());
    if (alGetError() != AL_NO_ERROR) {
        error = "the browser's audio gives no sources";
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Positions count from the listener, so the pan set in Apply holds wherever the listener is.
    for (ALuint s : ids) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    return std::shared_ptr<OpenAlAudioBackend>(
        new OpenAlAudioBackend(device, context, std::vector<unsigned>(ids.begin(), ids.end())));
}

// ownerOf_ takes its size from sources_, so sources_ must be declared first in the class.
OpenAlAudioBackend::OpenAlAudioBackend(void* device, void* context, std::vector<unsigned> sources)
    : device_(device), context_(context), sources_(std::move(sources)), ownerOf_(sources_.size(), 0) {}

// The order matters: a buffer still attached to a source cannot be deleted, so the sources go
// first, and all of this needs the context current. The device closes last.
OpenAlAudioBackend::~OpenAlAudioBackend() {
    for (ALuint s : sources_) alSourceStop(s);
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Buffers are keyed by the clip's address, so two clips with equal samples get one each. A failed
// upload returns 0 and is not stored, so the next start tries again.
unsigned OpenAlAudioBackend::BufferFor(const std::shared_ptr<const engine::AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
}

void OpenAlAudioBackend::Apply(unsigned source, float gain, float pan) {
    alSourcef(source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    // On a circle around the listener: -1 full left, 0 ahead, 1 full right.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Keeps the distance at 1: a pan of 0.6 gives z = -0.8. The clamp above keeps the root's
    // argument from going negative.
    alSource3f(source, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
}

void OpenAlAudioBackend::Start(const engine::VoiceStart& voice, float gain, float pan) {
    if (!voice.clip || voice.clip->samples.empty()) return;
    const ALuint buffer = BufferFor(voice.clip);
    if (!buffer) return;
    // A source that has finished playing is free; when every one plays, the voice stays silent.
    size_t chosen = sources_.size();
    for (size_t i = 0; i < sources_.size() && chosen == sources_.size(); ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) chosen = i;
    }
    if (chosen == sources_.size()) return;
    const ALuint source = sources_[chosen];
    // The earlier voice ended by itself and is still listed. Without this, a late Stop or SetGain
    // for it would reach the new voice.
    if (engine::VoiceId previous = ownerOf_[chosen]) sourceOf_.erase(previous);
    ownerOf_[chosen] = voice.id;
    sourceOf_[voice.id] = chosen;
    // OpenAL refuses a new buffer on a source that is playing or paused.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    // Set before playing, so the sound does not begin with the previous voice's gain and pan.
    Apply(source, gain, pan);
    alSourcePlay(source);
}

// A voice that got no source, or whose source has passed to another, is ignored.
void OpenAlAudioBackend::SetGain(engine::VoiceId voice, float gain, float pan) {
    if (auto it = sourceOf_.find(voice); it != sourceOf_.end()) Apply(sources_[it->second], gain, pan);
}

void OpenAlAudioBackend::Stop(engine::VoiceId voice) {
    auto it = sourceOf_.find(voice);
    if (it == sourceOf_.end()) return;
    alSourceStop(sources_[it->second]);
    ownerOf_[it->second] = 0;
    sourceOf_.erase(it);
}

} // namespace holdout::web
