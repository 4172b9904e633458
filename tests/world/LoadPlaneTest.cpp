/*
 * Follows the loading panel through a reload of the default level. The scene is registered under
 * build index 0 and loaded through SceneManager, and QSceneManager then starts the change while
 * the test steps frames and watches. The panel has to appear before the old scene goes, travel
 * into the new scene beside that scene's own hidden screen, and be gone shortly afterwards. A
 * marker object in the old scene tells the test when the change has happened.
 */
#include "engine/assets/Json.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/Level/LevelBuilder.h"
#include "game/Manager/QSceneManager.h"
#include "game/Ui/AnimatorTextPro.h"
#include "game/Ui/LoadPlane.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The default level loaded by build index, as the game loads it, so that a reload carries what survives.
class LoadingPanel : public ::testing::Test {
protected:
    LoadingPanel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        Quarn::Level::LevelOptions options;
        options.tutorial = false;
        // The builder runs again for the reload, after this constructor has returned, so it
        // captures the options by value.
        SceneManager::Register(0, "Level", [options](Scene& s) {
            Quarn::Level::BuildLevelFile(s, "level/default.json", options);
        });
        SceneManager::LoadScene(0);
        Step();
    }
    // SceneManager's state is static and would outlive the fixture, so the scene and its
    // registration are taken away here.
    ~LoadingPanel() override {
        SceneManager::Unload();
        SceneManager::Clear();
    }
    // Looked up on each call because a load replaces the active scene; a reference kept across
    // steps could go stale.
    static Scene& scene() { return *SceneManager::Active(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) SceneManager::Step(1.0f / 60.0f);
    }
    static std::vector<Quarn::Ui::LoadPlane*> Screens() {
        return scene().FindObjectsOfType<Quarn::Ui::LoadPlane>(true);
    }
    static bool Shown(const Quarn::Ui::LoadPlane* screen) {
        const Transform* panel = screen->transform().Find("Panel");
        return panel && panel->gameObject().activeInHierarchy() && panel->gameObject().GetComponent<Canvas>();
    }
    testing_support::LogCapture log;
};

TEST_F(LoadingPanel, ShowsWhenTheLoadStartsComesAlongAndLeavesTheNextSceneItsOwn) {
    ASSERT_EQ(Screens().size(), 1u);
    const Quarn::Ui::LoadPlane* screen = Screens().front();
    EXPECT_FALSE(Shown(screen)) << "hidden while the game runs";
    const Text* caption = screen->gameObject().GetComponentInChildren<Text>(true);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "正在加载…");

    // An object of this scene only: gone once the next scene is in.
    const Ref<GameObject> old(scene().CreateObject("OldSceneMarker"));
    // This only starts the change. The old scene, its marker included, lives on for the frames in
    // which the curtain falls.
    Quarn::Manager::QSceneManager::instance->LoadScene(0);
    Step(60);
    EXPECT_FALSE(Shown(screen)) << "not while the curtain is still falling";
    // Both waiting loops share this counter, so a change that hangs ends in a failed assertion.
    int frames = 0;
    while (old && !Shown(screen) && frames++ < 400) Step();
    ASSERT_TRUE(old) << "the scene loaded before the panel showed";
    EXPECT_TRUE(Shown(screen)) << "over the black curtain, a frame before the load";
    EXPECT_EQ(screen->gameObject().GetComponentInChildren<Quarn::Ui::AnimatorTextPro>()->Source.Get(), caption);
    while (old && frames++ < 400) Step();
    ASSERT_FALSE(old) << "the scene never loaded";
    // The new scene has just been built: the old screen came along, shown over it, beside the new one.
    std::vector<Quarn::Ui::LoadPlane*> now = Screens();
    ASSERT_EQ(now.size(), 2u) << "the carried screen and the new scene's own";
    // The order of the two screens is not relied on: the sum asks that exactly one of them is
    // shown.
    EXPECT_EQ(Shown(now[0]) + Shown(now[1]), 1);
    Step(2);
    // Searched again, because the pointer to the carried screen must not be used after these
    // frames.
    std::vector<Quarn::Ui::LoadPlane*> left = Screens();
    ASSERT_EQ(left.size(), 1u) << "the carried screen went on the new scene's first frame";
    EXPECT_FALSE(Shown(left.front())) << "the new scene's own waits for its next load";
}

} // namespace
