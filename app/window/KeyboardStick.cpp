/*
 * Turns held movement keys into one finger's touch on the on-screen stick. Each Feed reads the
 * keys, looks the stick up through the event system's canvases, then presses, moves or lifts the
 * finger. The finger's state lives in down_ and last_ between frames, while stick_ keeps the
 * object found until it is gone or inactive.
 */
#include "app/window/KeyboardStick.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace holdout::window {
namespace {

using engine::Input;
using engine::Key;

// Depth first, parent before children. An inactive object of the right name does not end the
// search, so an active namesake further on is still found.
engine::GameObject* FindNamed(engine::Transform& t, std::string_view name) {
    if (t.gameObject().name() == name && t.gameObject().activeInHierarchy()) return &t.gameObject();
    for (engine::Transform* child : t.children())
        if (engine::GameObject* found = FindNamed(*child, name)) return found;
    return nullptr;
}

} // namespace

engine::GameObject* KeyboardStick::FindStick(engine::Scene& scene) {
    if (engine::GameObject* go = stick_.Get(); go && go->activeInHierarchy()) return go;
    stick_ = {};
    engine::EventSystem* events = scene.FindService<engine::EventSystem>();
    if (!events) return nullptr;
    for (engine::Canvas* canvas : events->Canvases())
        if (canvas->renderMode() == engine::RenderMode::ScreenSpace)
            if (engine::GameObject* go = FindNamed(canvas->transform(), "MoveInput")) {
                stick_ = go;
                return go;
            }
    return nullptr;
}

void KeyboardStick::Feed(engine::Scene* scene) {
    auto held = [](Key a, Key b) { return Input::GetKey(a) || Input::GetKey(b); };
    // Opposite keys cancel: A with D gives x = 0, and alone that counts as no push.
    engine::Vector2 dir(
        static_cast<float>(held(Key::D, Key::Right)) - static_cast<float>(held(Key::A, Key::Left)),
        static_cast<float>(held(Key::W, Key::Up)) - static_cast<float>(held(Key::S, Key::Down)));
    // No push, no scene and no stick all end in the same branch below, which lifts a finger still
    // down.
    engine::GameObject* stick = scene && dir.SqrMagnitude() > 0 ? FindStick(*scene) : nullptr;
    const engine::RectTransform* rect = stick ? stick->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Canvas* canvas = stick ? stick->GetComponentInParent<engine::Canvas>() : nullptr;
    if (!rect || !canvas) {
        if (down_) Input::TouchUp(kFinger, last_);
        down_ = false;
        return;
    }
    const engine::Vector2 centre = rect->position();
    const float radius = rect->rect().width * 0.5f * canvas->scaleFactor();
    // Inside the walk zone unless Shift is held; the walk zone of the stick is well past half way.
    const float reach = Input::GetKey(Key::Shift) ? 0.95f : 0.45f;
    // Normalizing keeps diagonals as strong as straight pushes: at radius 100 and reach 0.45, W
    // with D moves about 32 along each axis, 45 in all.
    const engine::Vector2 at = centre + dir.Normalized() * (radius * reach);
    if (!down_) {
        Input::TouchDown(kFinger, centre);
        down_ = true;
        last_ = centre;
        return; // pressed this frame, pushed from the next
    }
    if (!(at == last_)) Input::TouchMove(kFinger, at);
    last_ = at;
}

} // namespace holdout::window
