/*
 * Plays fade and scale tweens on lists of images and texts, then hides the whole object. ReStart
 * launches the enabled kinds side by side, and each element gets its own tween. Every tween calls
 * Hide on completion, so the first one to finish hides the object for all of them.
 */
#include "game/Ui/AnimatorUi.h"

#include "engine/tween/Tween.h"

namespace Quarn::Ui {

void AnimatorUi::ReStart() {
    if (OpenFadeInFadeOut) Fade();
    if (OpenScaleAnimation) DoScaleAnimation();
}

void AnimatorUi::Hide() {
    gameObject().SetActive(false);
}

void AnimatorUi::FadeOut(engine::Graphic& g) {
    auto& tweens = engine::TweenManager::Of(scene());
    // The old tweens go first; a fade still running would keep writing the alpha that is reset to
    // 1 here.
    tweens.KillTweensOf(g);
    g.SetAlpha(1);
    engine::Ref<engine::Graphic> ref(g);
    engine::Ref<AnimatorUi> self(this);
    tweens
        .ToAlpha([ref] { return ref->color(); }, [ref](engine::Color c) { ref->SetColor(c); }, 0.0f, FadeTime)
        .SetTarget(g)
        .SetEase(ease)
        .SetLoops(Loop)
        .OnComplete([self] {
            // The component may be gone when the tween completes, so it is looked up again through
            // the Ref.
            if (AnimatorUi* a = self.Get()) a->Hide();
        });
}

void AnimatorUi::Fade() {
    for (const auto& img : Images)
        if (engine::Image* i = img.Get()) FadeOut(*i);
    for (const auto& text : TextMeshs)
        if (engine::Text* t = text.Get()) FadeOut(*t);
}

void AnimatorUi::ScaleTo(engine::Transform& t) {
    engine::Ref<AnimatorUi> self(this);
    engine::TweenManager::Of(scene())
        .Scale(t, ScaleVector3, ScaleTime)
        .SetEase(ScaleEase)
        .SetLoops(ScaleLoop)
        .OnComplete([self] {
            if (AnimatorUi* a = self.Get()) a->Hide();
        });
}

void AnimatorUi::DoScaleAnimation() {
    // Running scale tweens are left alone and the scale is not reset: the tween goes from wherever the
    // element stands.
    for (const auto& img : ScaleImages)
        if (engine::Image* i = img.Get()) ScaleTo(i->transform());
    for (const auto& text : ScaleTextMeshs)
        if (engine::Text* t = text.Get()) ScaleTo(t->transform());
}

bool AnimatorUi::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ReStart")
        ReStart();
    else if (name == "Fade")
        Fade();
    else if (name == "DoScaleAnimation")
        DoScaleAnimation();
    else
        return false;
    // Reached only for the three names above; others report false as not handled.
    return true;
}

} // namespace Quarn::Ui
