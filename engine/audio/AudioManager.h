#pragma once
// The scene's audio manager: plays the named sound groups of the banks in 2D, at a position or
// following a transform, with per-group voice limits, fades and stops; and the voices of plain audio
// sources. Get it with scene.Service<engine::AudioManager>().
//
// Voices run on real time, so pausing the game does not cut a sound short. A voice that is fading out
// is still playing but no longer counts against its group's voice limit.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Transform;

class AudioManager final : public SceneService {
public:
    explicit AudioManager(Scene& scene);
    ~AudioManager() override;

    // What every new scene's manager starts with: the device and the loaded banks. Without a default
    // backend a manager records into its own NullAudioBackend.
    static void SetDefaultBackend(std::shared_ptr<AudioBackend> backend);
    static void SetDefaultBank(std::shared_ptr<const SoundBank> bank);

    void SetBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend& backend() const { return *backend_; }
    void SetBank(std::shared_ptr<const SoundBank> bank);
    const SoundBank& bank() const { return *bank_; }

    // Distances and panning of positioned sounds are measured from the listener; without one they
    // play at full volume, centred.
    void SetListener(Transform* listener);
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return busVolume_[int(bus)]; }

    // Groups. Each returns the new voice, or 0 when nothing started (empty or unknown name, a full
    // group that keeps its voices, an unknown variation).
    VoiceId Play(std::string_view group, float volume = 1);
    VoiceId PlayVariation(std::string_view group, std::string_view variation, float volume = 1);
    VoiceId PlayAt(std::string_view group, Vector3 position, float volume = 1);
    VoiceId PlayAttached(std::string_view group, Transform& follow, float volume = 1);
    void StopAll(std::string_view group);
    void FadeOutAll(std::string_view group, float seconds);
    bool IsPlaying(std::string_view group) const;
    int PlayingCount(std::string_view group) const;
    void StopEverything();

    // Single voices, for plain audio sources.
    struct ClipSettings {
        float volume = 1;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
        Transform* follow = nullptr; // positioned at this transform when set
        float minDistance = 1, maxDistance = 40;
    };
    VoiceId PlayClip(std::shared_ptr<const AudioClip> clip, const ClipSettings& settings);
    bool IsVoicePlaying(VoiceId voice) const;
    void SetVoiceVolume(VoiceId voice, float volume);
    void StopVoice(VoiceId voice);

    // Advances voices by real seconds: ends finished ones, runs fades, follows transforms.
    void Advance(float realSeconds);
    void AfterLateUpdate(float dt) override;

private:
    struct Voice {
        VoiceId id;
        const SoundGroup* group; // null for a plain clip
        std::shared_ptr<const AudioClip> clip;
        float volume;
        AudioBus bus;
        bool loop;
        bool spatial;
        Vector3 position;
        Ref<Transform> follow;
        float minDistance, maxDistance;
        float elapsed = 0;
        float fadeTotal = 0, fadeLeft = 0; // fading out while fadeTotal > 0
        float gain = 0, pan = 0;           // last sent to the backend
    };

    const SoundGroup* Group(std::string_view name) const;
    VoiceId StartGroup(const SoundGroup& group, int variation, float volume, bool spatial, Vector3 position,
                       Transform* follow);
    VoiceId StartVoice(Voice voice, std::string variation);
    void Mix(const Voice& v, float& gain, float& pan) const;
    void Remove(size_t index);

    std::shared_ptr<AudioBackend> backend_;
    std::shared_ptr<const SoundBank> bank_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    Ref<Transform> listener_;
    float busVolume_[2] = {1, 1};
    std::map<const SoundGroup*, size_t> sequence_;
    mutable std::set<std::string, std::less<>> warnedGroups_;
    uint32_t pickState_ = 0x9e3779b9u; // own generator: variation picks never disturb the game's draws
};

} // namespace engine
