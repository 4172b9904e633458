/*
 * Tests of what the player sees and hears on taking damage: a post-processing pulse with camera
 * shake, a heart-rate display, a blood overlay with its heartbeat sound, and damage materials for
 * image parts. Each fixture builds a small scene in its constructor and sets the components'
 * public pointers by hand. The tests then call the method a hit would call and let time pass with
 * Step and RunFor, 60 frames to the second. A check made straight after such a call, before a
 * frame has run, shows what the call itself did.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/CameraImpulse.h"
#include "engine/render/Material.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Controller/QCharacterController.h"
#include "game/Effects/BloodyFrameBeat.h"
#include "game/Effects/DamageIndicator.h"
#include "game/Effects/PrintHealth.h"
#include "game/Effects/ScreenDamage.h"
#include "game/Effects/TriggerHealth.h"
#include "game/Manager/PostManager.h"
#include "game/Ui/HeartRate.h"
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Tone() {
    auto clip = std::make_shared<AudioClip>();
    // The tests read whether a source plays and how loud, so the samples need only exist. The
    // sources given this clip loop, which keeps it from ending during runs of several seconds.
    clip->samples.assign(AudioClip::kSampleRate, 1000);
    return clip;
}

// The volume, the impulse source and the post manager sit on one object, so destroying that object
// ends all three at once.
class PostManagerTest : public testing_support::SceneFixture {
protected:
    PostManagerTest() {
        TweenManager::Of(scene());
        GameObject& go = Create("PostManager");
        volume = &go.AddComponent<PostProcessVolume>();
        // The starting values 0.1, 0.2 and 0.3 differ from each other and from the targets 1, 0.6
        // and 0.9 below, so a check can tell a parameter that came home from one that stopped on
        // the way or took another's value.
        volume->profile->chromaticAberration.intensity.Override(0.1f);
        volume->profile->vignette.intensity.Override(0.2f);
        volume->profile->vignette.smoothness.Override(0.3f);
        shake = &go.AddComponent<CameraImpulseSource>();
        post = &go.AddComponent<Quarn::Manager::PostManager>();
        post->processVolume = volume;
        post->impulseSource = shake;
        post->DamageEffectTime = 0.5f;
        post->ChromaticAEffectTime = 1.0f;
        post->TargetChromaticAIntensity = 1;
        post->DamageVignetteIntensity = 0.6f;
        post->DamageVignetteSmooth = 0.9f;
        post->DamageVignetteColor = Color::Red();
        // This frame must come after the fields are set: the component starts with its references
        // in place and with the profile still at the values the pulses return to.
        Step();
    }
    PostProcessProfile& profile() { return *volume->profile; }

    PostProcessVolume* volume;
    CameraImpulseSource* shake;
    Quarn::Manager::PostManager* post;
};

TEST_F(PostManagerTest, AHitPulsesBothEffectsAndShakesTheCameraThenSettles) {
    post->BeAttackPost();
    EXPECT_EQ(scene().Service<CameraImpulses>().LiveCount(), 1);
    Step(15); // a quarter of a second
    EXPECT_GT(profile().vignette.intensity.value, 0.25f);
    EXPECT_GT(profile().vignette.smoothness.value, 0.4f);
    EXPECT_EQ(profile().vignette.color.value, Color::Red());
    // The profile checks above read the stored parameters; this one reads what the scene's volumes
    // evaluate to, so a pulse that never reached the picture would fail here.
    EXPECT_NE(PostProcessVolume::Evaluate(scene()).vignetteIntensity, 0.2f);
    // Together 15 + 70 = 85 frames make about 1.4 s, longer than both effect times of the fixture
    // (0.5 s and 1 s), so both pulses have had time to settle.
    Step(70);
    EXPECT_FLOAT_EQ(profile().chromaticAberration.intensity.value, 0.1f);
    EXPECT_FLOAT_EQ(profile().vignette.intensity.value, 0.2f);
    EXPECT_FLOAT_EQ(profile().vignette.smoothness.value, 0.3f);
    EXPECT_EQ(profile().vignette.color.value, Color::Red()) << "the colour stays the damage colour";
}

TEST_F(PostManagerTest, ASecondHitDuringAPulseStartsItAgainFromTheInitialValues) {
    post->BeAttackPost();
    // The value 30 frames after the first hit is kept to compare with the value 30 frames after
    // the second. They agree only if the second pulse runs from the same start; one going on from
    // midway would end elsewhere.
    Step(30);
    const float midway = profile().vignette.intensity.value;
    post->BeAttackPost();
    // No frame has run since the second hit, so BeAttackPost itself must have put the starting
    // values back.
    EXPECT_FLOAT_EQ(profile().vignette.intensity.value, 0.2f);
    EXPECT_FLOAT_EQ(profile().chromaticAberration.intensity.value, 0.1f);
    Step(30);
    EXPECT_NEAR(profile().vignette.intensity.value, midway, 0.02f);
}

TEST_F(PostManagerTest, SwitchedOffEffectsStayQuiet) {
    // One chained assignment turns off all three switches. The fixture's frame has already run, so
    // the switches have to work when changed after the start.
    post->OpenBeAttackPost = post->OpenCameraShock = post->OpenVignette = false;
    post->BeAttackPost();
    Step(10);
    EXPECT_EQ(scene().Service<CameraImpulses>().LiveCount(), 0);
    EXPECT_FLOAT_EQ(profile().vignette.intensity.value, 0.2f);
    EXPECT_FLOAT_EQ(profile().chromaticAberration.intensity.value, 0.1f);
}

TEST_F(PostManagerTest, ChangePostRecordsTheNewProfileAndTheOldOneIsHandedBackAsAuthored) {
    auto other = std::make_shared<PostProcessProfile>();
    other->vignette.intensity.Override(0.05f);
    // This shared pointer keeps the first profile alive and readable once the volume holds another
    // one.
    auto first = volume->profile;
    post->BeAttackPost();
    // Ten frames, a sixth of a second, leave the first pulse unfinished, so the profile is changed
    // in the middle of it.
    Step(10);
    post->ChangePost(other);
    post->BeAttackPost();
    Step(10);
    EXPECT_NE(other->vignette.intensity.value, 0.05f) << "the pulse now plays on the new profile";
    EXPECT_EQ(other->vignette.color.value, Color::Red());
    // The volume and the impulse source go with this object, so the fixture's raw pointers must
    // not be used from here on; the checks read the two profiles through the shared pointers held
    // in the test.
    scene().Destroy(post->gameObject());
    Step();
    EXPECT_FLOAT_EQ(other->vignette.intensity.value, 0.05f);
    EXPECT_GT(first->vignette.intensity.value, 0.2f) << "the first profile was left where the pulse stopped";
}

class HeartRateTest : public testing_support::SceneFixture {
protected:
    HeartRateTest() {
        GameObject& go = Create("HeartRate");
        heart = &go.AddComponent<Quarn::Ui::HeartRate>();
        heart->material = Material::Create(Color::White());
        heart->HelathText = &Create("Text").AddComponent<Text>();
        heart->Plane1 = &Create("P1").AddComponent<Image>();
        heart->Plane2 = &Create("P2").AddComponent<Image>();
        heart->DamageBackground = &Create("Bg").AddComponent<Image>();
        vitals = &Create("Player").AddComponent<Quarn::Controller::QCharacterController>();
        // With a maximum of 100 the health numbers in the test read as percentages.
        vitals->MaxHealth = 100;
    }
    Quarn::Ui::HeartRate* heart;
    Quarn::Controller::QCharacterController* vitals;
};

// A band includes its lower limit: 70 of 100 is still the good state and 69 the light one, 30 is
// still light and 29 heavy. Each limit is tried on both sides, along with the two ends of the
// range.
TEST_F(HeartRateTest, TheBandFollowsTheShareOfHealthLeft) {
    struct Case {
        float health;
        const char* status;
        float speed;
    } cases[] = {{100, "状态:良好", 1},   {70, "状态:良好", 1},    {69, "状态:轻伤", 1.5f},
                 {30, "状态:轻伤", 1.5f}, {29, "状态:重伤", 2.5f}, {0, "状态:重伤", 2.5f}};
    for (const Case& c : cases) {
        vitals->CurHealth = c.health;
        heart->UpdateHeartRateUi(*vitals);
        EXPECT_EQ(heart->HelathText->text(), c.status) << c.health;
        EXPECT_FLOAT_EQ(heart->material->GetFloat("_Speed"), c.speed) << c.health;
        // The background's opacity is the share of health lost: at 70 of 100 it is 1 - 0.7 = 0.3,
        // and at 0 it is fully opaque.
        EXPECT_NEAR(heart->DamageBackground->color().a, 1 - c.health / 100, 1e-5f) << c.health;
    }
    // The loop ended at 0 in the heavy band, so these checks also show that range and colours are
    // set again when health moves back to the middle band.
    vitals->CurHealth = 50;
    heart->UpdateHeartRateUi(*vitals);
    EXPECT_FLOAT_EQ(heart->material->GetFloat("_Range"), heart->lightDamageHeartRange);
    EXPECT_EQ(heart->material->GetColor("_Color"), heart->lightDamageColor);
    EXPECT_EQ(heart->Plane1->color(), heart->lightDamageColor1);
    EXPECT_EQ(heart->Plane2->color(), heart->lightDamageColor1);
}

class ScreenDamageTest : public testing_support::SceneFixture {
protected:
    ScreenDamageTest() {
        GameObject& frameObject = Create("Frame");
        frame = &frameObject.AddComponent<Image>();
        // The beat shares the frame's object and is never assigned to the overlay; the first test
        // checks that Animator() gives it back all the same.
        beat = &frameObject.AddComponent<BloodyFrameBeat>();
        blur = &Create("Blur").AddComponent<Image>();
        // The blur starts fully transparent, so any opacity seen later comes from the flash.
        blur->SetColor(Color::White().WithAlpha(0));
        GameObject& go = Create("ScreenDamage");
        pulse = &go.AddComponent<AudioSource>();
        pulse->clip = Tone();
        pulse->loop = true;
        music = &Create("Music").AddComponent<AudioSource>();
        music->clip = Tone();
        music->loop = true;
        damage = &go.AddComponent<ScreenDamage>();
        damage->bloodyFrame = frame;
        damage->blurImage = blur;
        damage->pulseSound = pulse;
        damage->audiosToFade = {music};
        Step();
        music->Play();
    }
    Image* frame;
    BloodyFrameBeat* beat;
    Image* blur;
    AudioSource* pulse;
    AudioSource* music;
    ScreenDamage* damage;
};

TEST_F(ScreenDamageTest, StartsHealthyWithTheFrameHidden) {
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), 100);
    EXPECT_FALSE(frame->enabled());
    EXPECT_FALSE(beat->enabled());
    EXPECT_EQ(damage->Animator(), beat);
    EXPECT_FLOAT_EQ(pulse->volume(), 0);
}

TEST_F(ScreenDamageTest, AHitTintsTheFrameFlashesTheBlurAndHealsAfterThePause) {
    // 50 of 100 gives the frame an opacity of 1 - 0.5 = 0.5, set by the call before a frame runs.
    damage->SetCurrentHealth(50);
    EXPECT_TRUE(frame->enabled());
    EXPECT_FLOAT_EQ(frame->color().a, 0.5f);
    EXPECT_TRUE(blur->enabled());
    Step(20); // alpha climbs at 5 per second to 1.9, shows for 0.1 s and fades out again
    // After 20 frames, a third of a second, the alpha is about 5 x 0.33 = 1.67; the climb to 1.9
    // takes 0.38 s, so it is still rising here.
    EXPECT_GT(blur->alpha(), 1.5f);
    Step(35);
    EXPECT_FALSE(blur->enabled());
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), 50) << "no healing within the first 2 seconds";
    // The 55 frames so far make about 0.92 s; 1.3 s more brings the total to 2.2 s, just past the
    // pause of 2 seconds.
    RunFor(1.3f);
    EXPECT_TRUE(damage->ShouldHeal());
    RunFor(1.0f);
    EXPECT_GT(damage->CurrentHealth(), 60);
    EXPECT_LT(damage->CurrentHealth(), 100);
    RunFor(2.0f);
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), 100);
    EXPECT_FALSE(frame->enabled());
    EXPECT_FALSE(damage->ShouldHeal());
}

TEST_F(ScreenDamageTest, ANewHitWhileHealingStopsTheHealingAndWaitsAgain) {
    damage->SetCurrentHealth(50);
    // Two seconds of pause and about half a second of healing put health above 50, so the hit
    // below leaves at least 30.
    RunFor(2.5f);
    ASSERT_TRUE(damage->ShouldHeal());
    const float healed = damage->CurrentHealth();
    damage->SetCurrentHealth(healed - 20);
    EXPECT_FALSE(damage->ShouldHeal());
    // 1.5 s is shorter than the pause, so health stands still only if the new hit started the wait
    // from zero.
    RunFor(1.5f);
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), healed - 20);
}

TEST_F(ScreenDamageTest, BelowTheCriticalLevelTheHeartbeatFadesInAndTheOtherSoundsDipThenReturn) {
    // Without this, healing would begin after the pause and lift health out of the critical range
    // by itself.
    damage->autoHeal = false;
    damage->SetCurrentHealth(5);
    EXPECT_TRUE(pulse->isPlaying());
    EXPECT_TRUE(beat->enabled());
    RunFor(0.5f);
    // Both volumes move by about 1 per second: after half a second the heartbeat has risen from 0
    // to 0.5 and the music has dropped from 1 to 0.5. The music then stops at 0.3, after 0.7 s,
    // and the heartbeat at 1, after a full second.
    EXPECT_NEAR(pulse->volume(), 0.5f, 0.03f);
    EXPECT_NEAR(music->volume(), 0.5f, 0.03f);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(pulse->volume(), 1);
    EXPECT_NEAR(music->volume(), 0.3f, 0.03f);
    damage->SetCurrentHealth(60);
    EXPECT_FALSE(beat->enabled());
    RunFor(1.2f);
    EXPECT_FALSE(pulse->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), 1) << "the dipped sound is back at its own volume";
    // The overlay must also let go of the sources it dipped; otherwise a later dip could take a
    // lowered volume for the sound's own.
    EXPECT_EQ(damage->DippedCount(), 0u);
}

TEST_F(ScreenDamageTest, AtZeroTheFrameTurnsBlackAndNothingHeals) {
    damage->SetCurrentHealth(5);
    Step(10);
    // Health below zero is clamped: -20 is stored as 0.
    damage->SetCurrentHealth(-20);
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), 0);
    EXPECT_EQ(frame->color(), Color::Black());
    EXPECT_FALSE(beat->enabled());
    // Four seconds are twice the healing pause, and autoHeal is left on, so it is the zero health
    // that prevents the healing.
    RunFor(4);
    EXPECT_FLOAT_EQ(damage->CurrentHealth(), 0);
    EXPECT_FALSE(pulse->isPlaying());
}

TEST_F(ScreenDamageTest, TheCompanionsStepByTenAndPrintTheValue) {
    auto& trigger = Create("Buttons").AddComponent<ScreenDamageSpace::TriggerHealth>();
    trigger.script = damage;
    auto& print = Create("Label").AddComponent<ScreenDamageSpace::PrintHealth>();
    print.script = damage;
    print.healthUIText = &Create("Text").AddComponent<Text>();
    trigger.DecreaseHealth();
    trigger.DecreaseHealth();
    Step();
    EXPECT_EQ(print.healthUIText->text(), "Health: 80");
    trigger.IncreaseHealth();
    // From 100 two steps down and one up give 90, and the half point taken off makes 89.5. The
    // label drops the fraction and shows 89, where rounding would show 90.
    damage->SetCurrentHealth(damage->CurrentHealth() - 0.5f);
    Step();
    EXPECT_EQ(print.healthUIText->text(), "Health: 89");
}

// Each part's image gets a material of its own, drawn with the indicator's shader over the part's sprite;
// nothing changes before the indicator starts.
TEST_F(ScreenDamageTest, TheIndicatorGivesEachPartItsOwnDamageMaterial) {
    Sprite sprite;
    sprite.name = "test_blood_splash";
    // The same local sprite is registered twice with its name changed in between, so the registry
    // has to keep the two as separate entries.
    const Sprite& splash = SpriteRegistry::Register(sprite);
    sprite.name = "test_blood_edge";
    const Sprite& edge = SpriteRegistry::Register(sprite);
    Image& left = Create("Left").AddComponent<Image>();
    Image& right = Create("Right").AddComponent<Image>();
    const std::shared_ptr<Material> before = left.material();
    auto& indicator = Create("Indicator").AddComponent<DamageIndicator>();
    indicator.shader = "UI/DamageFrame";
    indicator.parts = {{&left, &splash}, {&right, &edge}};
    EXPECT_EQ(left.material(), before);
    // The indicator starts in this frame, and it is the start that replaces the images' materials.
    Step();
    struct Case {
        Image* image;
        const char* texture;
    } cases[] = {{&left, "test_blood_splash"}, {&right, "test_blood_edge"}};
    for (const Case& c : cases) {
        ASSERT_NE(c.image->material(), nullptr) << c.texture;
        EXPECT_EQ(c.image->material()->shader(), "UI/DamageFrame") << c.texture;
        EXPECT_EQ(c.image->material()->GetTexture("_DamagedTex"), c.texture);
    }
    EXPECT_NE(left.material(), right.material());
}

} // namespace
