#pragma once
// A scene with a screen-space canvas at its reference resolution, and frames fed with scripted touches.
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/SceneFixture.h"

#include <functional>

namespace ui_test {

class UiFixture : public testing_support::SceneFixture {
protected:
    UiFixture() {
        engine::Input::Reset();
        engine::Input::SetScreenSize({1920, 1080});
        canvasObject = &engine::CreateUiObject(scene(), "Canvas", nullptr);
        canvas = &canvasObject->AddComponent<engine::Canvas>();
        Step();
    }
    ~UiFixture() override { engine::Input::Reset(); }

    // An element under `parent` (the canvas when null) anchored at the parent's lower-left corner.
    engine::RectTransform& Box(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                               engine::GameObject* parent = nullptr, bool image = true) {
        auto& go = engine::CreateUiObject(scene(), name, &(parent ? parent : canvasObject)->transform());
        auto& r = *go.GetComponent<engine::RectTransform>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0, 0});
        r.SetAnchoredPosition(pos);
        r.SetSizeDelta(size);
        if (image) go.AddComponent<engine::Image>();
        return r;
    }

    // One frame: age the input record, feed it, step the scene.
    void Frame(const std::function<void()>& feed = {}) {
        engine::Input::BeginFrame();
        if (feed) feed();
        Step();
    }
    void Down(int finger, engine::Vector2 p) {
        Frame([&] { engine::Input::TouchDown(finger, p); });
    }
    void MoveTo(int finger, engine::Vector2 p) {
        Frame([&] { engine::Input::TouchMove(finger, p); });
    }
    void Up(int finger, engine::Vector2 p) {
        Frame([&] { engine::Input::TouchUp(finger, p); });
    }

    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

} // namespace ui_test
