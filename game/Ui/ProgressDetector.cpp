/*
 * Runs a timed check on a half dial. StartDetector resets the dial, starts the Sweep coroutine and
 * draws a random zone; Sweep lowers CurAngle from 90 to -90, and Confirm compares that angle with
 * the zone. Whether the check is confirmed or runs out, FadeOut ends it and clears Detectoring a
 * second later. Checked lets Confirm decide just once per start.
 */
#include "game/Ui/ProgressDetector.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/CameraImpulse.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CanInteractive/CanInteractive.h"
#include "game/Controller/TopDownController.h"
#include "game/Ui/InteractivrUI.h"

namespace Quarn::Ui {

namespace {

// Fades an image's alpha and grows it, without touching its colour.
void FadeAndGrow(engine::TweenManager& tweens, engine::Image* image) {
    if (!image) return;
    // The tween outlives this call, so its callbacks hold a Ref and test it in case the image is
    // destroyed during the fade.
    engine::Ref<engine::Image> ref(image);
    tweens
        .ToAlpha([ref] { return ref ? ref->color() : engine::Color{}; },
                 [ref](engine::Color c) {
                     if (ref) ref->SetColor(c);
                 },
                 0, 1)
        .SetTarget(*image);
    tweens.Scale(image->transform(), {1.2f, 1.2f, 1.2f}, 1);
}

} // namespace

// References that are already set are kept; the parents are searched only for the missing ones.
// The dial then hides until StartDetector activates it.
void ProgressDetector::Start() {
    if (!interactivrUI) interactivrUI = gameObject().GetComponentInParent<InteractivrUI>(true);
    if (!impulseSource) impulseSource = gameObject().GetComponentInParent<engine::CameraImpulseSource>(true);
    gameObject().SetActive(false);
}

void ProgressDetector::SetNeedle(float degrees) {
    if (engine::Image* needle = Pointer.Get()) needle->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, degrees));
}

void ProgressDetector::StartDetector(Controller::TopDownController* controller) {
    topDownController = controller;
    gameObject().SetActive(true);
    // Undoes the last FadeOut, which leaves these images at alpha 0 and scale 1.2.
    for (engine::Image* image : {Pointer.Get(), DetectorAreaIn.Get(), DetectorAreaOut.Get(), DetectorBackground.Get()}) {
        if (!image) continue;
        image->SetAlpha(1);
        image->transform().SetLocalScale(engine::Vector3::One());
    }
    Checked = false;
    scene().Service<engine::AudioManager>().Play(EnterProgressDetectorSound, EnterProgressDetectorSoundVolume);
    // Stopping by name first keeps an earlier sweep from moving the same needle alongside the new
    // one.
    StopCoroutine("Sweep");
    StartCoroutine(Sweep(), "Sweep");
    // The upper bound lies between 0.4 and 0.85 and the zone is 0.1 to 0.3 wide, so the lower
    // bound stays between 0.1 and 0.75. With 0.6 and a width of 0.2 the zone is 0.4 to 0.6, which
    // is 72 to 108 degrees of needle travel.
    CurRandomAreaMax = engine::Random::Range(0.4f, 0.85f);
    CurRandomAreaMin = CurRandomAreaMax - engine::Random::Range(0.1f, 0.3f);
    if (engine::Image* in = DetectorAreaIn.Get()) in->SetFillAmount(CurRandomAreaMax);
    if (engine::Image* out = DetectorAreaOut.Get()) out->SetFillAmount(CurRandomAreaMin);
    Detectoring = true;
}

// The speed is in degrees per second: the default 1.5 s gives 180 / 1.5 = 120, or 2 degrees in a
// frame of 1/60 s. DetectorTime has to be above zero. The last step may carry the needle slightly
// past -90.
engine::Routine ProgressDetector::Sweep() {
    const float speed = 180 / DetectorTime;
    CurAngle = 90;
    SetNeedle(90);
    while (CurAngle > -90) {
        CurAngle -= engine::Time::DeltaTime() * speed;
        SetNeedle(CurAngle);
        co_await engine::Wait::Frame();
    }
    // Running out of time leaves Checked false and shows no caption. A Confirm after this point
    // still counts as a miss, because the travel is then at least 180 degrees and the zone ends at
    // 153 at most.
    StartCoroutine(FadeOut());
}

engine::Routine ProgressDetector::FadeOut() {
    engine::TweenManager& tweens = engine::TweenManager::Of(scene());
    for (engine::Image* image : {Pointer.Get(), DetectorAreaIn.Get(), DetectorAreaOut.Get(), DetectorBackground.Get()})
        FadeAndGrow(tweens, image);
    // Matches the one-second length of the fade tweens, so Detectoring stays true until the dial
    // has vanished.
    co_await engine::Wait::Seconds(1);
    Detectoring = false;
}

bool ProgressDetector::Confirm() {
    if (Checked) return false;
    Checked = true;
    // Freezes CurAngle at the moment of the decision and keeps Sweep from starting a second
    // FadeOut when it reaches the end.
    StopCoroutine("Sweep");
    // Has to come before FadeOut and ShowCaption, since it would end their new tweens as well.
    engine::TweenManager::Of(scene()).KillAll();
    // Converts the angle to degrees travelled from the start, the scale the zone fractions use. A
    // needle at 10 has travelled 80, which hits a zone of 72 to 108; both bounds count as hits.
    const float a = 90 - CurAngle;
    engine::AudioManager& audio = scene().Service<engine::AudioManager>();
    if (CurRandomAreaMin * 180 <= a && a <= CurRandomAreaMax * 180) {
        audio.Play(SuccessSound, SuccessSoundVolume);
        StartCoroutine(FadeOut());
        ShowSuccess();
        return true;
    }
    audio.Play(FailSound, FailSoundVolume);
    // The object being interacted with may add a failure sound of its own, played on top of the
    // general one.
    if (const Controller::TopDownController* player = topDownController.Get())
        if (const CanInteractive::CanInteractive* target = player->CurrentInteractiveObj.Get();
            target && !target->FailSound.empty())
            audio.Play(target->FailSound, target->FailSoundVolume);
    StartCoroutine(FadeOut());
    ShowFail();
    if (engine::CameraImpulseSource* shake = impulseSource.Get())
        shake->GenerateImpulse({engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f),
                                engine::Random::Range(0.0f, 1.0f)});
    return false;
}

// The caption fades in and rises, then both go back to where they started and the caption hides.
void ProgressDetector::ShowCaption(engine::Text* caption) {
    if (!caption) return;
    caption->gameObject().SetActive(true);
    engine::TweenManager& tweens = engine::TweenManager::Of(scene());
    engine::Ref<engine::Text> ref(caption);
    // The starting alpha and height are read before the tweens change them, so that the completion
    // callbacks can put them back for the next showing.
    const float startAlpha = caption->alpha();
    tweens
        .ToAlpha([ref] { return ref ? ref->color() : engine::Color{}; },
                 [ref](engine::Color c) {
                     if (ref) ref->SetColor(c);
                 },
                 1, 1)
        .SetTarget(*caption)
        .OnComplete([ref, startAlpha] {
            if (ref) ref->SetAlpha(startAlpha);
        });
    engine::RectTransform* rect = caption->rectTransform();
    if (!rect) return;
    engine::Ref<engine::RectTransform> rectRef(rect);
    const float startY = rect->anchoredPosition().y;
    tweens
        .ToFloat([rectRef] { return rectRef ? rectRef->anchoredPosition().y : 0.0f; },
                 [rectRef](float y) {
                     if (rectRef) rectRef->SetAnchoredPosition({rectRef->anchoredPosition().x, y});
                 },
                 100, 1)
        .SetTarget(*caption)
        .OnComplete([ref, rectRef, startY] {
            if (rectRef) rectRef->SetAnchoredPosition({rectRef->anchoredPosition().x, startY});
            if (ref) ref->gameObject().SetActive(false);
        });
}

void ProgressDetector::ShowSuccess() {
    ShowCaption(SuccessText.Get());
}

void ProgressDetector::ShowFail() {
    ShowCaption(FailText.Get());
}

// Prepares the success caption's fade and rise as reusable tweens: SetAutoKill(false) keeps them
// after completion, and Pause holds them until they are played. ShowSuccess does not use them; it
// builds new ones through ShowCaption.
void ProgressDetector::Init() {
    engine::Text* caption = SuccessText.Get();
    if (!caption) return;
    engine::TweenManager& tweens = engine::TweenManager::Of(scene());
    engine::Ref<engine::Text> ref(caption);
    SuccessTextFadeIn = tweens
                            .ToAlpha([ref] { return ref ? ref->color() : engine::Color{}; },
                                     [ref](engine::Color c) {
                                         if (ref) ref->SetColor(c);
                                     },
                                     1, 1)
                            .SetTarget(*caption)
                            .SetAutoKill(false);
    SuccessTextFadeIn.Pause();
    engine::RectTransform* rect = caption->rectTransform();
    if (!rect) return;
    engine::Ref<engine::RectTransform> rectRef(rect);
    SuccessTextMoveY = tweens
                           .ToFloat([rectRef] { return rectRef ? rectRef->anchoredPosition().y : 0.0f; },
                                    [rectRef](float y) {
                                        if (rectRef) rectRef->SetAnchoredPosition({rectRef->anchoredPosition().x, y});
                                    },
                                    100, 1)
                           .SetTarget(*caption)
                           .SetAutoKill(false)
                           .OnComplete([ref] {
                               engine::Log::Debug("complete");
                               if (ref) ref->gameObject().SetActive(false);
                           });
    SuccessTextMoveY.Pause();
}

} // namespace Quarn::Ui
