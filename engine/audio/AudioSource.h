#pragma once
// A plain audio source on an object: one clip, a volume, looping, optionally positioned at its object.
// It plays through its scene's audio manager and stops when disabled.
#include "engine/audio/AudioManager.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;
    AudioBus bus = AudioBus::Effects;
    float minDistance = 1, maxDistance = 40;

    // Looks the clip up in the scene's sound banks; false (and no clip) when there is none of that id.
    bool SetClip(std::string_view clipId);

    // From the start; a voice already playing is restarted.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Plays a clip once over whatever the source is playing, at volume × scale.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);

    float volume() const { return volume_; }
    void SetVolume(float volume);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioManager::ClipSettings Settings(float volume) const;

    float volume_ = 1;
    VoiceId voice_ = 0;
    std::vector<VoiceId> oneShots_;
};

} // namespace engine
