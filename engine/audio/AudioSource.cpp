/*
 * Keeps hold of the voices one object has started in its scene's AudioManager, voice_ for the main
 * clip and oneShots_ for those laid over it, so that Stop and disabling can end them.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

bool AudioSource::SetClip(std::string_view clipId) {
    clip = scene().Service<AudioManager>().bank().FindClip(clipId);
    return clip != nullptr;
}

AudioManager::ClipSettings AudioSource::Settings(float volume) const {
    return {.volume = volume,
            .loop = loop,
            .bus = bus,
            .follow = spatial ? &transform() : nullptr,
            .minDistance = minDistance,
            .maxDistance = maxDistance};
}

void AudioSource::Play() {
    AudioManager& audio = scene().Service<AudioManager>();
    // Stopping voice 0 or an ended one does nothing. Without a clip PlayClip gives 0, which
    // isPlaying reports as not playing.
    audio.StopVoice(voice_);
    voice_ = audio.PlayClip(clip, Settings(volume_));
}

void AudioSource::Stop() {
    AudioManager& audio = scene().Service<AudioManager>();
    audio.StopVoice(voice_);
    voice_ = 0;
    for (VoiceId v : oneShots_)
        audio.StopVoice(v);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const AudioManager* audio = scene().FindService<AudioManager>();
    return audio && audio->IsVoicePlaying(voice_);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    AudioManager& audio = scene().Service<AudioManager>();
    // Ids of ended voices are dropped here, or the list would grow with each shot until Stop.
    std::erase_if(oneShots_, [&](VoiceId v) { return !audio.IsVoicePlaying(v); });
    AudioManager::ClipSettings s = Settings(volume_ * volumeScale);
    s.loop = false;
    if (VoiceId v = audio.PlayClip(std::move(oneShot), s)) oneShots_.push_back(v);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::max(0.0f, volume);
    // Reaches only the main voice; one-shots keep the volume they started with.
    if (AudioManager* audio = scene().FindService<AudioManager>()) audio->SetVoiceVolume(voice_, volume_);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (scene().FindService<AudioManager>()) Stop();
}

} // namespace engine
