/*
 * Fades a text's alpha in a tween that repeats without end, started from Start or by the "Fade"
 * message.
 */
#include "game/Ui/AnimatorTextPro.h"

#include "engine/tween/Tween.h"

namespace Quarn::Ui {

void AnimatorTextPro::Fade() {
    engine::Text* text = Source.Get();
    if (!text) return;
    // The tween outlives this call, so its callbacks hold a Ref.
    engine::Ref<engine::Text> ref(text);
    engine::TweenManager::Of(scene())
        .ToAlpha([ref] { return ref->color(); }, [ref](engine::Color c) { ref->SetColor(c); }, 0.0f, FadeTime)
        .SetTarget(*text)
        .SetLoops(-1);
}

bool AnimatorTextPro::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "Fade") return false;
    Fade();
    return true;
}

} // namespace Quarn::Ui
