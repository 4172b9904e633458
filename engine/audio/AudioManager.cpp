/*
 * Turns requests for sounds into voices and looks after them until they end. The group calls look
 * the name up and meet in StartGroup, which applies the voice limit and picks a variation;
 * PlayClip skips both. Either way StartVoice numbers the voice, mixes it and starts it on the
 * backend. Advance then ages, fades, moves and remixes the voices, sending only changes past a
 * small threshold. voices_ stays in start order, and a voice leaves it together with a Stop to the
 * backend.
 */
#include "engine/audio/AudioManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Handed out by reference so the setter can replace it. A manager copies the pointer in its
// constructor, so a later change reaches only managers made afterwards.
std::shared_ptr<AudioBackend>& DefaultBackend() {
    static std::shared_ptr<AudioBackend> backend;
    return backend;
}
std::shared_ptr<const SoundBank>& DefaultBank() {
    static std::shared_ptr<const SoundBank> bank;
    return bank;
}
} // namespace

AudioManager::AudioManager(Scene&) {
    backend_ = DefaultBackend() ? DefaultBackend() : std::make_shared<NullAudioBackend>();
    bank_ = DefaultBank() ? DefaultBank() : std::make_shared<const SoundBank>();
}

AudioManager::~AudioManager() {
    // The backend is shared and may outlive this manager, so its voices have to be stopped
    // explicitly.
    StopEverything();
}

void AudioManager::SetDefaultBackend(std::shared_ptr<AudioBackend> backend) {
    DefaultBackend() = std::move(backend);
}
void AudioManager::SetDefaultBank(std::shared_ptr<const SoundBank> bank) {
    DefaultBank() = std::move(bank);
}

void AudioManager::SetBackend(std::shared_ptr<AudioBackend> backend) {
    StopEverything();
    backend_ = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

void AudioManager::SetBank(std::shared_ptr<const SoundBank> bank) {
    // Voices and sequence_ hold raw pointers to groups inside the old bank, which the assignment
    // below may free, so both must be emptied first.
    StopEverything();
    sequence_.clear();
    warnedGroups_.clear();
    bank_ = bank ? std::move(bank) : std::make_shared<const SoundBank>();
}

void AudioManager::SetListener(Transform* listener) {
    listener_ = listener;
}

void AudioManager::SetBusVolume(AudioBus bus, float volume) {
    busVolume_[int(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

const SoundGroup* AudioManager::Group(std::string_view name) const {
    if (name.empty()) return nullptr;
    const SoundGroup* g = bank_->FindGroup(name);
    // insert() reports true only for a name not seen before, so a missing group asked for every
    // frame is logged once per bank.
    if (!g && warnedGroups_.insert(std::string(name)).second)
        Log::Warning("Sound group \"" + std::string(name) + "\" is not in any sound bank");
    return g;
}

VoiceId AudioManager::Play(std::string_view group, float volume) {
    const SoundGroup* g = Group(group);
    return g ? StartGroup(*g, -1, volume, false, {}, nullptr) : 0;
}

VoiceId AudioManager::PlayVariation(std::string_view group, std::string_view variation, float volume) {
    const SoundGroup* g = Group(group);
    if (!g) return 0;
    int index = g->FindVariation(variation);
    if (index < 0) {
        Log::Warning("Sound group \"" + g->name + "\" has no variation \"" + std::string(variation) + "\"");
        return 0;
    }
    return StartGroup(*g, index, volume, false, {}, nullptr);
}

VoiceId AudioManager::PlayAt(std::string_view group, Vector3 position, float volume) {
    const SoundGroup* g = Group(group);
    return g ? StartGroup(*g, -1, volume, true, position, nullptr) : 0;
}

VoiceId AudioManager::PlayAttached(std::string_view group, Transform& follow, float volume) {
    const SoundGroup* g = Group(group);
    return g ? StartGroup(*g, -1, volume, true, follow.position(), &follow) : 0;
}

VoiceId AudioManager::StartGroup(const SoundGroup& group, int variation, float volume, bool spatial,
                                 Vector3 position, Transform* follow) {
    // Fading voices are skipped, and as voices_ is in start order the first match is the oldest.
    // With a limit of 2 and two fading voices, busy is 0 and the new voice starts beside them.
    size_t busy = 0, oldest = voices_.size();
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].group != &group || voices_[i].fadeTotal > 0) continue;
        if (busy++ == 0) oldest = i;
    }
    if (int(busy) >= group.voices) {
        if (group.whenFull == WhenFull::Keep) return 0;
        backend_->Stop(voices_[oldest].id);
        Remove(oldest);
    }

    // Picked only after the limit check, so a refused play does not use up a step of the sequence.
    // The modulo needs at least one variation, which SoundBank::Load insists on.
    if (variation < 0) {
        if (group.sequential) {
            size_t& next = sequence_[&group];
            variation = int(next % group.variations.size());
            ++next;
        } else {
            // The low bits of such a generator repeat after short cycles, hence the shift by 8
            // before the modulo.
            pickState_ = pickState_ * 1664525u + 1013904223u;
            variation = int((pickState_ >> 8) % group.variations.size());
        }
    }
    const SoundVariation& v = group.variations[size_t(variation)];
    Voice voice{.id = 0,
                .group = &group,
                .clip = v.clip,
                .volume = std::max(0.0f, volume) * group.volume,
                .bus = group.bus,
                .loop = group.loop,
                .spatial = spatial,
                .position = position,
                .follow = follow,
                .minDistance = group.minDistance,
                .maxDistance = group.maxDistance};
    return StartVoice(std::move(voice), v.name);
}

// A plain clip has no group, so no voice limit applies and StopAll and FadeOutAll pass it by.
// maxDistance is pushed past minDistance because Mix divides by their difference: 5 and 5 become 5
// and 5.001.
VoiceId AudioManager::PlayClip(std::shared_ptr<const AudioClip> clip, const ClipSettings& s) {
    if (!clip) return 0;
    Voice voice{.id = 0,
                .group = nullptr,
                .clip = std::move(clip),
                .volume = std::max(0.0f, s.volume),
                .bus = s.bus,
                .loop = s.loop,
                .spatial = s.follow != nullptr,
                .position = s.follow ? s.follow->position() : Vector3{},
                .follow = s.follow,
                .minDistance = s.minDistance,
                .maxDistance = std::max(s.maxDistance, s.minDistance + 0.001f)};
    std::string name = voice.clip->name;
    return StartVoice(std::move(voice), std::move(name));
}

VoiceId AudioManager::StartVoice(Voice voice, std::string variation) {
    voice.id = nextId_++;
    Mix(voice, voice.gain, voice.pan);
    VoiceStart start{.id = voice.id,
                     .group = voice.group ? voice.group->name : std::string(),
                     .variation = std::move(variation),
                     .clip = voice.clip,
                     .volume = voice.volume,
                     .spatial = voice.spatial,
                     .position = voice.position,
                     .loop = voice.loop};
    backend_->Start(start, voice.gain, voice.pan);
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// Volume, bus and fade multiply, then distance takes its linear share: with a range of 1 to 40 and
// a distance of 20.5 the factor is 1 - 19.5/39 = 0.5. The cap at 1 comes last, so a volume of 2 at
// that distance still gives 1.
void AudioManager::Mix(const Voice& v, float& gain, float& pan) const {
    gain = v.volume * busVolume_[int(v.bus)];
    pan = 0;
    if (v.fadeTotal > 0) gain *= std::max(0.0f, v.fadeLeft / v.fadeTotal);
    Transform* listener = listener_.Get();
    if (!v.spatial || !listener) {
        gain = std::min(gain, 1.0f);
        return;
    }
    Vector3 offset = v.position - listener->position();
    float distance = offset.Magnitude();
    if (distance > v.minDistance)
        gain *= std::max(0.0f, 1.0f - (distance - v.minDistance) / (v.maxDistance - v.minDistance));
    if (distance > 1e-4f) pan = std::clamp(Vector3::Dot(offset / distance, listener->right()), -1.0f, 1.0f);
    gain = std::min(gain, 1.0f);
}

void AudioManager::StopAll(std::string_view group) {
    // Walks backwards because Remove shifts the later elements down, and those have been visited
    // already.
    for (size_t i = voices_.size(); i-- > 0;) {
        if (!voices_[i].group || voices_[i].group->name != group) continue;
        backend_->Stop(voices_[i].id);
        Remove(i);
    }
}

void AudioManager::FadeOutAll(std::string_view group, float seconds) {
    // A fadeTotal of zero means not fading, so a fade without length has to be a plain stop.
    if (seconds <= 0) {
        StopAll(group);
        return;
    }
    for (Voice& v : voices_) {
        if (!v.group || v.group->name != group) continue;
        // A voice already fading keeps the fade that ends sooner; a new fade starts from its current level.
        if (v.fadeTotal > 0 && v.fadeLeft <= seconds) continue;
        // The total is stretched so that fadeLeft / fadeTotal keeps its value: 2 of 4 seconds left
        // is level 0.5, and a new fade of 1 second gets a total of 2 with 1 left, again 0.5.
        float level = v.fadeTotal > 0 ? v.fadeLeft / v.fadeTotal : 1.0f;
        v.fadeTotal = seconds / level;
        v.fadeLeft = seconds;
    }
}

bool AudioManager::IsPlaying(std::string_view group) const {
    return PlayingCount(group) > 0;
}

// Counts fading voices too, so the result can exceed the group's voice limit.
int AudioManager::PlayingCount(std::string_view group) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.group && v.group->name == group) ++n;
    return n;
}

void AudioManager::StopEverything() {
    for (const Voice& v : voices_)
        backend_->Stop(v.id);
    voices_.clear();
}

bool AudioManager::IsVoicePlaying(VoiceId voice) const {
    return voice != 0 &&
           std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void AudioManager::SetVoiceVolume(VoiceId voice, float volume) {
    for (Voice& v : voices_) {
        if (v.id != voice) continue;
        v.volume = std::max(0.0f, volume);
        Mix(v, v.gain, v.pan);
        backend_->SetGain(v.id, v.gain, v.pan);
    }
}

void AudioManager::StopVoice(VoiceId voice) {
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != voice) continue;
        backend_->Stop(voice);
        Remove(i);
        return;
    }
}

void AudioManager::Remove(size_t index) {
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
}

void AudioManager::Advance(float realSeconds) {
    for (size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        v.elapsed += realSeconds;
        bool finished = !v.loop && v.elapsed >= v.clip->length();
        if (v.fadeTotal > 0) {
            v.fadeLeft -= realSeconds;
            if (v.fadeLeft <= 0) finished = true;
        }
        if (finished) {
            backend_->Stop(v.id);
            Remove(i);
            continue;
        }
        // Without a transform to follow, the voice stays at its last position.
        if (Transform* t = v.follow.Get()) v.position = t->position();
        float gain, pan;
        Mix(v, gain, pan);
        // Compared with the values last sent, which change only on sending, so a slow drift adds
        // up until it crosses the threshold instead of being lost.
        if (std::abs(gain - v.gain) > 1e-4f || std::abs(pan - v.pan) > 1e-3f) {
            v.gain = gain;
            v.pan = pan;
            backend_->SetGain(v.id, gain, pan);
        }
    }
}

void AudioManager::AfterLateUpdate(float) {
    Advance(Time::UnscaledDeltaTime());
}

} // namespace engine
