/*
 * Follows a damage number through its whole life: the manager takes a label from the pool it finds
 * by name, places it over the target, and the label rises and switches itself off, which frees it
 * for the pool. Build sets up pool, manager and target in code with a linear half-second rise, so
 * heights and times can be worked out by hand. Every test calls Build first, since the pointers
 * are null until then.
 */
#include "tests/support/SceneFixture.h"

#include "engine/pool/ObjectPool.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/Manager/CombatTextManager.h"
#include "game/Manager/PoolManager.h"
#include "game/Ui/CombatText.h"

#include <gtest/gtest.h>

using namespace engine;
using Quarn::Manager::CombatTextManager;
using Quarn::Ui::CombatText;

namespace gameui_test {
namespace {

class CombatTextTest : public testing_support::SceneFixture {
protected:
    void Build(int capacity) {
        scene().Templates().Add("Label", [](Scene& s) -> GameObject& {
            GameObject& go = CreateUiObject(s, "Label", nullptr);
            go.AddComponent<Canvas>().SetRenderMode(RenderMode::WorldSpace);
            auto& combat = go.AddComponent<CombatText>();
            combat.Text = &go.AddComponent<Text>();
            // The end height is drawn from this range; with the linear ease below, half the time
            // means half the way.
            combat.YRandomTransform = {2, 3};
            combat.Time = 0.5f;
            combat.YMoveEase = Ease::Linear;
            return go;
        });
        auto& pools = Create("PoolManager").AddComponent<Quarn::Manager::PoolManager>();
        auto& pool = Create("CombatText", &pools.transform()).AddComponent<ObjectPool>();
        pool.Configure(*scene().Templates().Find("Label"), capacity);
        // The pool was created after the PoolManager, too late to be collected on waking, so it is
        // listed by hand.
        pools.objectPools = {&pool};
        this->pool = &pool;
        manager = &Create("CombatTextManager").AddComponent<CombatTextManager>();
        manager->textColor = Color(1, 0.2f, 0.1f, 1);
        manager->TextSize = 40;
        manager->Offest = {0, 1.5f, 0};
        target = &Create("Dino").transform();
        target->SetPosition({4, 0, -2});
    }
    // Labels in use hang under the manager and not under the pool, so they are looked for here.
    std::vector<GameObject*> Labels() const {
        std::vector<GameObject*> out;
        for (Transform* t : manager->transform().children())
            out.push_back(&t->gameObject());
        return out;
    }

    ObjectPool* pool = nullptr;
    CombatTextManager* manager = nullptr;
    Transform* target = nullptr;
};

TEST_F(CombatTextTest, ANumberAppearsOverTheTargetRisesAndSwitchesOff) {
    Build(4);
    Random::Script({2.5}); // the height drawn within 2..3
    CombatTextManager::Instance->CreateCombatText(*target, "-35");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    GameObject& label = *labels[0];
    EXPECT_EQ(label.transform().position(), Vector3(4, 1.5f, -2));
    auto* text = label.GetComponent<Text>();
    EXPECT_EQ(text->text(), "-35");
    EXPECT_EQ(text->color(), Color(1, 0.2f, 0.1f, 1));
    EXPECT_FLOAT_EQ(text->fontSize(), 40);
    RunFor(0.25f);
    // Halfway through the 0.5 s the label is halfway from the offset 1.5 to the drawn 2.5. The
    // draw is the height reached, not a distance added to the offset.
    EXPECT_NEAR(label.transform().localPosition().y, 2.0f, 0.05f);
    EXPECT_TRUE(label.activeSelf());
    RunFor(0.3f);
    EXPECT_FALSE(label.activeSelf());
    EXPECT_NEAR(label.transform().localPosition().y, 2.5f, 1e-4f);
}

TEST_F(CombatTextTest, TwoHitsInOneFrameGiveTwoIndependentLabels) {
    Build(4);
    // One draw per label, in the order of the calls.
    Random::Script({2.0, 3.0});
    manager->CreateCombatText(*target, "-10");
    manager->CreateCombatText(*target, "-12");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    RunFor(0.6f);
    EXPECT_NEAR(labels[0]->transform().localPosition().y, 2, 1e-4f);
    EXPECT_NEAR(labels[1]->transform().localPosition().y, 3, 1e-4f);
    EXPECT_EQ(pool->ActiveCount(), 0);
}

TEST_F(CombatTextTest, ALabelReusedMidRiseRestartsCleanlyWithTheNewText) {
    // With room for one label, the second hit has to take the one still rising.
    Build(1);
    Random::Script({2.0, 3.0});
    manager->CreateCombatText(*target, "-5");
    RunFor(0.3f);
    manager->CreateCombatText(*target, "-99");
    GameObject& label = *Labels().at(0);
    EXPECT_EQ(label.GetComponent<Text>()->text(), "-99");
    // The reused label starts again at the offset, not at the height it had reached.
    EXPECT_EQ(label.transform().position().y, 1.5f);
    RunFor(0.4f); // the first rise would have ended by now
    EXPECT_TRUE(label.activeSelf());
    // This makes 0.55 s since the second hit, past its own end; the height reached is the second
    // draw.
    RunFor(0.15f);
    EXPECT_FALSE(label.activeSelf());
    EXPECT_NEAR(label.transform().localPosition().y, 3, 1e-4f);
}

TEST_F(CombatTextTest, OverAHillTheNumberRisesOverTheTargetWithTheRandomSpread) {
    Build(4);
    target->SetPosition({4, 7, -2}); // on a hilltop
    Random::Script({2.0, 3.0});
    manager->CreateCombatText(*target, "-10");
    manager->CreateCombatText(*target, "-12");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    // The start is 7 + 1.5. The drawn heights count from the target's own height, so the rises end
    // at 7 + 2 and 7 + 3 and not at 2 and 3.
    EXPECT_EQ(labels[0]->transform().position(), Vector3(4, 8.5f, -2));
    RunFor(0.6f);
    EXPECT_NEAR(labels[0]->transform().position().y, 9, 1e-4f);
    EXPECT_NEAR(labels[1]->transform().position().y, 10, 1e-4f);
}

TEST_F(CombatTextTest, WithoutTheNamedPoolNothingIsShown) {
    Build(2);
    manager->PoolName = "NoSuchPool";
    // A pool name that isn't found makes the call do nothing; it doesn't throw.
    manager->CreateCombatText(*target, "-1");
    EXPECT_TRUE(Labels().empty());
}

} // namespace
} // namespace gameui_test
