/*
 * Drives a health overlay from one value: SetCurrentHealth applies a change to the frame at once
 * and sets flags, and Update works those flags off frame by frame as fades. Healing goes back
 * through SetCurrentHealth, so hits and recovery take the same path. The heartbeat's fade-in and
 * fade-out flags are never set together; the first also dips other sources and buses, the second
 * leads them back to the volumes remembered when the dip began.
 */
#include "game/Effects/ScreenDamage.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "game/Effects/BloodyFrameBeat.h"

#include <algorithm>

namespace {

void SetComponentEnabled(engine::Component* c, bool on) {
    if (c) c->SetEnabled(on);
}

} // namespace

void ScreenDamage::Start() {
    // The animator has to be found before the first SetCurrentHealth, which already switches it on
    // or off.
    if (engine::Image* frame = bloodyFrame.Get()) animator = frame->GetComponent<BloodyFrameBeat>();
    SetCurrentHealth(maxHealth);
    if (engine::AudioSource* pulse = pulseSound.Get()) pulse->SetVolume(0);
    if (fadeAudios && !audiosToFade.empty()) fadedAudiosCopy.clear();
}

void ScreenDamage::SetFrameColorAlpha(float r, float g, float b, float a) {
    if (engine::Image* frame = bloodyFrame.Get()) frame->SetColor({r, g, b, a});
}

void ScreenDamage::SetCurrentHealth(float value) {
    // The value before the call is kept because comparing the two is how a hit is told from
    // healing.
    lastHealth = _health;
    _health = value;

    engine::Image* blur = blurImage.Get();
    if (value < lastHealth && useBlurEffect && blur && value > 0) {
        blur->SetEnabled(true);
        triggerBlur = true;
        hideBlur = false;
    }
    SetComponentEnabled(bloodyFrame.Get(), true);

    engine::AudioSource* pulse = pulseSound.Get();
    // Zero or less ends here: health is pinned to 0, the frame turns opaque black and the pending
    // heal is stopped, so only a later call with a positive value leads out of this state.
    if (value <= 0) {
        StopCoroutine(healingRoutine);
        shouldHeal = false;
        _health = 0;
        SetComponentEnabled(animator.Get(), false);
        // A heartbeat still fading in would cancel the fade-out frame by frame and never stop.
        if (pulse) pulseSoundOn = false, pulseSoundOff = true;
        SetFrameColorAlpha(0, 0, 0, 1);
        return;
    }
    // The limit itself is critical: with the defaults, falling from 20 to 10 starts the heartbeat.
    // The isPlaying test keeps repeated calls, such as one per frame of healing, from starting it
    // again.
    if (value <= criticalHealth) {
        SetComponentEnabled(animator.Get(), true);
        if (pulse && !pulse->isPlaying()) {
            pulseSoundOff = false;
            pulse->Play();
            pulseSoundOn = true;
        }
    } else {
        if (pulse) {
            pulseSoundOn = false;
            pulseSoundOff = true;
        }
        SetComponentEnabled(animator.Get(), false);
    }

    if (_health >= maxHealth) {
        _health = maxHealth;
        shouldHeal = false;
        SetComponentEnabled(bloodyFrame.Get(), false);
    }
    // 30 of 100 health gives an opacity of 0.7; a maxHealth of 0 or less skips the division and
    // gives 1.
    opacity = maxHealth > 0 ? 1 - _health / maxHealth : 1;
    SetFrameColorAlpha(1, 1, 1, opacity);

    // Until healing runs, each call below full health restarts the wait, so a new hit postpones
    // it. Once it runs, its own upward steps match neither branch; only a drop does, and that
    // brings the wait back.
    if (autoHeal && _health < maxHealth && !shouldHeal) {
        StopCoroutine(healingRoutine);
        healingRoutine = StartCoroutine(FlagHealing(), "FlagHealing");
    } else if (shouldHeal && _health < lastHealth) {
        StopCoroutine(healingRoutine);
        shouldHeal = false;
        healingRoutine = StartCoroutine(FlagHealing(), "FlagHealing");
    }
}

engine::Routine ScreenDamage::FlagHealing() {
    co_await engine::Wait::Seconds(autoHealTime);
    shouldHeal = true;
}

engine::Routine ScreenDamage::ShowRadialBlur() {
    // A second start during the hold returns at once, and the first one still hands over to the
    // fade-out through hideBlur.
    if (showingBlur) co_return;
    showingBlur = true;
    if (engine::Image* blur = blurImage.Get()) blur->SetEnabled(true);
    co_await engine::Wait::Seconds(blurDuration);
    showingBlur = false;
    hideBlur = true;
}

float ScreenDamage::BlurAlpha() const {
    engine::Image* blur = blurImage.Get();
    return blur ? blur->alpha() : 0.0f;
}

void ScreenDamage::SetBlurAlpha(float a) {
    if (engine::Image* blur = blurImage.Get()) blur->SetAlpha(a);
}

void ScreenDamage::Update() {
    const float dt = engine::Time::DeltaTime();
    if (shouldHeal) {
        SetCurrentHealth(_health + dt * healingSpeed);
        if (_health >= maxHealth) shouldHeal = false;
    }

    engine::AudioSource* pulse = pulseSound.Get();
    // Volumes move by 1 per second. Other sounds are pushed down only while this fade-in lasts: a
    // source at 1 reaches the default 0.3 after 0.7 seconds, before a heartbeat rising from 0 is
    // at full volume.
    if (pulseSoundOn) {
        const float v = pulse ? pulse->volume() + dt : 1.0f;
        if (pulse) pulse->SetVolume(std::min(v, 1.0f));
        if (v >= 1) pulseSoundOn = false;
        if (fadeAudios) FadeOtherAudiosDown(dt);
        if (fadeAudios) FadeBusesDown(dt);
    }
    if (pulseSoundOff) {
        const float v = pulse ? pulse->volume() - dt : 0.0f;
        if (pulse) pulse->SetVolume(std::max(v, 0.0f));
        if (v <= 0) {
            pulseSoundOff = false;
            if (pulse) pulse->Stop();
        }
        // Read after the flag may have been cleared above, so the frame that stops the heartbeat
        // passes finished as true. At 0 health the sources stay dipped while the buses still rise.
        if (fadeAudios && _health > 0) FadeOtherAudiosBack(dt, !pulseSoundOff);
        if (fadeAudios) FadeBusesBack(dt, !pulseSoundOff);
    }

    if (triggerBlur) {
        SetBlurAlpha(BlurAlpha() + dt * blurFadeSpeed);
        if (BlurAlpha() >= 1.9f) {
            triggerBlur = false;
            blurRoutine = StartCoroutine(ShowRadialBlur(), "ShowRadialBlur");
        }
    }
    if (hideBlur) {
        SetBlurAlpha(BlurAlpha() - dt * blurFadeSpeed);
        if (BlurAlpha() <= 0) {
            hideBlur = false;
            SetBlurAlpha(0);
            if (engine::Image* blur = blurImage.Get()) blur->SetEnabled(false);
        }
    }
}

void ScreenDamage::FadeOtherAudiosDown(float dt) {
    engine::AudioSource* pulse = pulseSound.Get();
    for (const engine::Ref<engine::AudioSource>& ref : audiosToFade) {
        engine::AudioSource* source = ref.Get();
        if (!source || source == pulse || !source->isPlaying()) continue;
        // The volume is recorded once, before its first change; later frames find the entry, so a
        // dipped volume can't replace the original.
        auto known = std::find_if(fadedAudiosCopy.begin(), fadedAudiosCopy.end(),
                                  [source](const auto& e) { return e.first == source; });
        if (known == fadedAudiosCopy.end()) fadedAudiosCopy.emplace_back(source, source->volume());
        source->SetVolume(engine::Mathf::MoveTowards(source->volume(), audiosFadeVolume, dt));
    }
}

// Each dipped sound climbs back to the volume it had, and is forgotten once it is there; when the
// heartbeat has stopped, whatever is still on its way back is put back at once, so no sound stays
// dipped after the danger has passed.
void ScreenDamage::FadeOtherAudiosBack(float dt, bool finished) {
    engine::AudioSource* pulse = pulseSound.Get();
    currentVolumeIndex = 0;
    for (const engine::Ref<engine::AudioSource>& ref : audiosToFade) {
        ++currentVolumeIndex;
        engine::AudioSource* source = ref.Get();
        if (!source || source == pulse) continue;
        auto it = std::find_if(fadedAudiosCopy.begin(), fadedAudiosCopy.end(),
                               [source](const auto& e) { return e.first == source; });
        if (it == fadedAudiosCopy.end()) continue;
        const float back =
            finished ? it->second : engine::Mathf::MoveTowards(source->volume(), it->second, dt);
        source->SetVolume(back);
        // The finished case assigns the stored value itself, so the exact comparison holds.
        // Erasing doesn't disturb the loop, which runs over audiosToFade and looks the entry up
        // anew for each source.
        if (back == it->second) fadedAudiosCopy.erase(it);
    }
    // Sources that went away are forgotten with the rest.
    std::erase_if(fadedAudiosCopy, [](const auto& e) { return !e.first; });
    if (fadedAudiosCopy.empty()) currentVolumeIndex = 0;
}

void ScreenDamage::FadeBusesDown(float dt) {
    engine::AudioManager& audio = scene().Service<engine::AudioManager>();
    for (engine::AudioBus bus : busesToFade) {
        auto known = std::find_if(fadedBuses.begin(), fadedBuses.end(), [bus](const auto& e) { return e.first == bus; });
        if (known == fadedBuses.end()) known = fadedBuses.insert(fadedBuses.end(), {bus, audio.BusVolume(bus)});
        // Buses fall to a share of their own volume, while sources go to audiosFadeVolume itself:
        // a bus at 0.8 with the default 0.3 goes to 0.24.
        audio.SetBusVolume(bus, engine::Mathf::MoveTowards(audio.BusVolume(bus), known->second * audiosFadeVolume, dt));
    }
}

void ScreenDamage::FadeBusesBack(float dt, bool finished) {
    engine::AudioManager& audio = scene().Service<engine::AudioManager>();
    // The predicate also does the work: it moves each recorded bus one step and drops the entry
    // once its old volume is reached. Walking the records instead of busesToFade restores a bus
    // even if that list changed meanwhile.
    std::erase_if(fadedBuses, [&](const std::pair<engine::AudioBus, float>& e) {
        const float back = finished ? e.second : engine::Mathf::MoveTowards(audio.BusVolume(e.first), e.second, dt);
        audio.SetBusVolume(e.first, back);
        return back == e.second;
    });
}
