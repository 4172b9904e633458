#pragma once
// A self-contained health overlay: a bloody frame that deepens as health drops, a blur flash on each
// hit, a heartbeat below the critical level while the other sounds dip, and healing after a pause.
#include "engine/audio/AudioManager.h"
#include "engine/core/Component.h"

#include <utility>
#include <vector>

namespace engine {
class AudioSource;
class Image;
} // namespace engine

class ScreenDamage : public engine::Component {
public:
    float maxHealth = 100;
    engine::Ref<engine::Image> bloodyFrame;
    float criticalHealth = 10;
    bool useBlurEffect = true;
    engine::Ref<engine::Image> blurImage;
    float blurDuration = 0.1f;
    float blurFadeSpeed = 5;
    engine::Ref<engine::AudioSource> pulseSound;
    bool fadeAudios = true;
    std::vector<engine::Ref<engine::AudioSource>> audiosToFade;
    // Mixer buses that dip with them, to `audiosFadeVolume` of their own volume (the level's music and
    // ambience play as voices of the audio manager, not as audio sources); they come back when the
    // heartbeat stops, also at death, so that the death music is heard.
    std::vector<engine::AudioBus> busesToFade;
    float audiosFadeVolume = 0.3f;
    float healingSpeed = 20;
    bool autoHeal = true;
    float autoHealTime = 2;

    float CurrentHealth() const { return _health; }
    void SetCurrentHealth(float value);

    // The frame's beating animation, found on the frame's object when the overlay starts.
    engine::Component* Animator() const { return animator.Get(); }
    bool ShouldHeal() const { return shouldHeal; }
    // How many dipped sounds still wait to be given their volume back.
    size_t DippedCount() const { return fadedAudiosCopy.size(); }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine FlagHealing();
    engine::Routine ShowRadialBlur();
    void FadeOtherAudiosDown(float dt);
    void FadeOtherAudiosBack(float dt, bool finished);
    void FadeBusesDown(float dt);
    void FadeBusesBack(float dt, bool finished);
    void SetFrameColorAlpha(float r, float g, float b, float a);
    float BlurAlpha() const;
    void SetBlurAlpha(float a);

    float _health = 100;
    float opacity = 0;
    engine::Ref<engine::Component> animator;
    bool shouldHeal = false;
    float lastHealth = 100;
    bool pulseSoundOn = false;
    bool pulseSoundOff = false;
    // The volumes the dipped sounds had before the heartbeat.
    std::vector<std::pair<engine::Ref<engine::AudioSource>, float>> fadedAudiosCopy;
    int currentVolumeIndex = 0;
    // The volumes the dipped buses had.
    std::vector<std::pair<engine::AudioBus, float>> fadedBuses;
    bool showingBlur = false;
    bool triggerBlur = false;
    bool hideBlur = false;
    engine::RoutineHandle healingRoutine;
    engine::RoutineHandle blurRoutine;
};
