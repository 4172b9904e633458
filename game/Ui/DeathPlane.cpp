/*
 * Runs the death screen as two chained colour tweens: the first fades the image to black, and its
 * completion reveals the text and button and starts the second, which blinks the button's label.
 * HideDeathPlane undoes both and leaves the object inactive, ready for another showing. The image
 * is looked up on first need, because either method may run before Start.
 */
#include "game/Ui/DeathPlane.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Quarn::Ui {

void DeathPlane::TakePlane() {
    if (!Plane) Plane = GetComponent<engine::Image>();
}

void DeathPlane::Start() {
    TakePlane();
}

void DeathPlane::ShowDeathPlane() {
    gameObject().SetActive(true);
    // Shown before it ever started: the fade needs its image now.
    TakePlane();
    auto& tweens = engine::TweenManager::Of(scene());
    engine::Ref<engine::Image> plane = Plane;
    // With the default times the wait is 1 second and the fade 2, so the text and button appear 3
    // seconds after the call. The fade starts from the image's current colour.
    PlaneShow = tweens
                    .ToColor([plane] { return plane ? plane->color() : engine::Color::Black(); },
                             [plane](engine::Color c) {
                                 if (plane) plane->SetColor(c);
                             },
                             engine::Color::Black(), ShowTime)
                    .SetDelay(DelayTime)
                    .SetTarget(*this)
                    .OnComplete([this] {
                        if (engine::Text* text = DeathText.Get()) text->gameObject().SetActive(true);
                        if (engine::Button* button = ReGameButton.Get()) button->gameObject().SetActive(true);
                        engine::Ref<engine::Text> label = ReGameButtonText;
                        // SetLoops(-1) gives the blink no end of its own, so the handle is kept
                        // for HideDeathPlane to kill.
                        ReStarthShow =
                            engine::TweenManager::Of(scene())
                                .ToColor([label] { return label ? label->color() : engine::Color::White(); },
                                         [label](engine::Color c) {
                                             if (label) label->SetColor(c);
                                         },
                                         engine::Color::White(), 3)
                                .SetEase(engine::Ease::Flash)
                                .SetLoops(-1)
                                .SetTarget(*this);
                    });
}

void DeathPlane::HideDeathPlane() {
    // Both tweens stop before anything is reset; a fade still running would write its colour over
    // the cleared alpha and bring up the text and button when it completed.
    PlaneShow.Kill();
    ReStarthShow.Kill();
    TakePlane();
    if (engine::Image* plane = Plane.Get()) plane->SetAlpha(0);
    if (engine::Text* text = DeathText.Get()) text->gameObject().SetActive(false);
    if (engine::Text* label = ReGameButtonText.Get()) label->SetAlpha(0);
    if (engine::Button* button = ReGameButton.Get()) {
        button->SetInteractable(true);
        button->gameObject().SetActive(false);
    }
    gameObject().SetActive(false);
}

bool DeathPlane::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "ShowDeathPlane") {
        ShowDeathPlane();
        return true;
    }
    if (name == "HideDeathPlane") {
        HideDeathPlane();
        return true;
    }
    if (name == "ReStartGame") {
        ReStartGame();
        return true;
    }
    return false;
}

} // namespace Quarn::Ui
