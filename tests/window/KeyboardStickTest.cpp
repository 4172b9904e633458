// The keyboard pushes the on-screen move stick with a finger of its own.
#include "app/window/KeyboardStick.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/ui/UiBuilder.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::Input;
using engine::Key;
using holdout::window::KeyboardStick;

// The screen has the canvas's reference size, so layout units equal pixels: the stick's centre is
// at 300, 300 and half its size of 400 gives a reach of 200.
class KeyboardStickTest : public testing_support::SceneFixture {
protected:
    KeyboardStickTest() {
        Input::Reset();
        Input::SetScreenSize({1920, 1080});
        layout_ = nlohmann::json::parse(
            R"({"name": "HUD", "canvas": {"mode": "screen", "referenceResolution": [1920, 1080]},
            "children": [{"name": "InputUi", "stretch": true, "children": [
                {"name": "MoveInput", "anchor": [0, 0], "position": [300, 300], "size": [400, 400]}]}]})");
        engine::BuildUi(scene(), engine::JsonNode(layout_, "hud"), nullptr);
        Step();
    }
    // Input is static and outlives the fixture, so keys still held here would leak into the next
    // test.
    ~KeyboardStickTest() override { Input::Reset(); }
    // One frame: key changes, then the stick, as the window does it.
    const engine::Touch* Frame(std::initializer_list<std::pair<Key, bool>> keys = {}) {
        // Keys not listed keep their state from earlier frames. The stick is fed after the key
        // changes so that it sees them in the same frame.
        Input::BeginFrame();
        for (auto [k, down] : keys)
            down ? Input::KeyDown(k) : Input::KeyUp(k);
        stick.Feed(&scene());
        for (const engine::Touch& t : Input::touches())
            if (t.fingerId == KeyboardStick::kFinger) return &t;
        return nullptr;
    }
    nlohmann::json layout_;
    KeyboardStick stick;
};

TEST_F(KeyboardStickTest, KeysPressDragAndReleaseTheMoveStick) {
    EXPECT_EQ(Frame(), nullptr) << "no key, no finger";
    const engine::Touch* t = Frame({{Key::W, true}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, engine::TouchPhase::Began);
    EXPECT_EQ(t->position, engine::Vector2(300, 300)) << "pressed at the stick's centre";
    t = Frame();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, engine::TouchPhase::Moved);
    // The push shows one frame after the press at the centre. Walking pushes 0.45 of the reach:
    // 200 * 0.45 = 90, so y is 390.
    EXPECT_NEAR(t->position.y, 300 + 200 * 0.45f, 0.01f) << "walking: inside the walk zone";
    t = Frame({{Key::Shift, true}, {Key::D, true}});
    // W is still held, so D makes a diagonal. The factor 0.70711 keeps its length at 200 * 0.95 =
    // 190, which puts both x and y at about 434.
    EXPECT_NEAR(t->position.x, 300 + 200 * 0.95f * 0.70711f, 0.1f) << "running, up and right";
    EXPECT_NEAR(t->position.y, 300 + 200 * 0.95f * 0.70711f, 0.1f);
    // Shift stays down here, so this also shows that Shift alone does not hold the finger on the
    // stick.
    t = Frame({{Key::W, false}, {Key::D, false}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, engine::TouchPhase::Ended);
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(KeyboardStickTest, ArrowsWorkAndOppositeKeysCancel) {
    // This frame only presses at the centre; the push to 300 - 90 = 210 comes with the next one.
    Frame({{Key::Left, true}});
    const engine::Touch* t = Frame();
    EXPECT_NEAR(t->position.x, 300 - 90, 0.01f);
    t = Frame({{Key::Right, true}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, engine::TouchPhase::Ended) << "left and right together: no push";
}

} // namespace
