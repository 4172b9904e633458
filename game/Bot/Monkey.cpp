/*
 * Turns random draws into touch and key events, one step per frame. Feed moves or lifts the
 * fingers that are down, may put others down, taps a button on about one frame in eight, then runs
 * the keys. Fingers and keys each carry their own countdown to release. All draws share one
 * generator, so adding, removing or reordering one changes the rest of the session for a given
 * seed.
 */
#include "game/Bot/Monkey.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Quarn::Bot {
namespace {

using engine::Input;
using engine::Key;
using engine::Vector2;

// Frames between two looks for the buttons on show.
constexpr int kButtonLookFrames = 30;

} // namespace

Vector2 Monkey::AnyPoint(Vector2 screen) {
    switch (Below(6)) {
    case 0: // off the screen
        return {Uniform(-0.5f, 1.5f) * screen.x, Uniform(-0.5f, 1.5f) * screen.y};
    case 1: // on an edge or a corner
        // Each factor is 0, 0.5 or 1, so on a screen 1920 wide x is 0, 960 or 1920.
        return {Below(3) * 0.5f * screen.x, Below(3) * 0.5f * screen.y};
    default:
        return {Uniform(0, screen.x), Uniform(0, screen.y)};
    }
}

void Monkey::TapAButton(engine::Scene& scene) {
    // Counted per call, not per frame: at one call in about eight frames, 30 calls span some 240
    // frames.
    if (--buttonsLookIn_ <= 0) {
        buttonsLookIn_ = kButtonLookFrames;
        buttons_.clear();
        for (engine::Button* b : scene.FindObjectsOfType<engine::Button>(false))
            if (auto* r = b->gameObject().GetComponent<engine::RectTransform>()) buttons_.emplace_back(r);
    }
    if (buttons_.empty()) return;
    const engine::RectTransform* button = buttons_[static_cast<size_t>(Below(static_cast<int>(buttons_.size())))].Get();
    // The list may be old by now, so a button destroyed or hidden since the last look is skipped.
    if (!button || !button->gameObject().activeInHierarchy()) return;
    const auto c = button->GetWorldCorners();
    const Vector2 at{Uniform(c[0].x, c[2].x), Uniform(c[0].y, c[2].y)};
    // A tap of its own finger, down and up within the frame: the fastest a screen reports.
    const int finger = kFirstFinger + kFingers;
    Input::TouchDown(finger, at);
    Input::TouchUp(finger, at);
}

void Monkey::PressKeys() {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (key == Key::Escape || key == Key::Screenshot) continue;
        // Key::Count must not exceed the 32 entries of keyHeldFor_.
        int& held = keyHeldFor_[static_cast<size_t>(k)];
        if (held > 0 && --held == 0) Input::KeyUp(key);
        if (held == 0 && Below(400) == 0) {
            Input::KeyDown(key);
            // A third of the presses last one frame, the others 1 to 240.
            held = Below(3) == 0 ? 1 : 1 + Below(240);
        }
    }
}

void Monkey::Feed(engine::Scene* scene) {
    const Vector2 screen = Input::screenSize();
    for (int i = 0; i < kFingers; ++i) {
        Finger& f = fingers_[static_cast<size_t>(i)];
        const int id = kFirstFinger + i;
        if (f.down) {
            f.at += f.drift;
            if (--f.liftIn <= 0) {
                Input::TouchUp(id, f.at);
                f.down = false;
            } else {
                Input::TouchMove(id, f.at);
            }
        } else if (Below(i == 0 ? 20 : 90) == 0) {
            f.down = true;
            f.at = AnyPoint(screen);
            f.drift = Below(2) ? Vector2{Uniform(-12, 12), Uniform(-12, 12)} : Vector2{};
            // Very short holds, ordinary ones and very long ones.
            const int kind = Below(4);
            // A quarter last one frame, a quarter 300 to 1799 frames, and half 5 to 94.
            f.liftIn = kind == 0 ? 1 : kind == 3 ? 300 + Below(1500) : 5 + Below(90);
            Input::TouchDown(id, f.at);
        }
    }
    if (scene && Below(8) == 0) TapAButton(*scene);
    PressKeys();
}

} // namespace Quarn::Bot
