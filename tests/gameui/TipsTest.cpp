/*
 * Follows a warning tip from ShowWarningUi to the moment its panel disappears, and a separate text
 * that blinks without end. ToolTipsUI supplies the text and shows the panel, while the AnimatorUi
 * on that panel fades it and hides it when an animation completes. The tests therefore move time
 * forward and read alpha, scale and the panel's active flag at chosen moments.
 */
#include "tests/ui/UiFixture.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/Ui/AnimatorTextPro.h"
#include "game/Ui/AnimatorUi.h"
#include "game/Ui/ToolTipsUI.h"

#include <gtest/gtest.h>

using namespace engine;
using Quarn::Ui::AnimatorTextPro;
using Quarn::Ui::AnimatorUi;
using Quarn::Ui::ToolTipsUI;

namespace gameui_test {
namespace {

// A tip panel with a background image and a text, hidden until the first tip.
class TipsTest : public ui_test::UiFixture {
protected:
    TipsTest() {
        panel = &Box("TipPanel", {500, 800}, {900, 90}).gameObject();
        background = panel->GetComponent<Image>();
        text = &Box("WarningText", {0, 0}, {900, 90}, panel, false).gameObject().AddComponent<Text>();
        fade = &panel->AddComponent<AnimatorUi>();
        fade->FadeTime = 1;
        fade->Images = {background};
        fade->TextMeshs = {text};
        tips = &Create("Tips").AddComponent<ToolTipsUI>();
        tips->WarningUi = panel;
        tips->WarningText = text;
        // The panel is hidden before the first frame, so no fade runs until a tip asks for it.
        panel->SetActive(false);
        Step();
    }

    GameObject* panel;
    Image* background;
    Text* text;
    AnimatorUi* fade;
    ToolTipsUI* tips;
};

TEST_F(TipsTest, ATipShowsFadesOutAndHidesItsPanel) {
    EXPECT_EQ(ToolTipsUI::Instance, tips);
    ToolTipsUI::Instance->ShowWarningUi("金币不足，无法建造！");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text(), "金币不足，无法建造！");
    EXPECT_FLOAT_EQ(text->alpha(), 1);
    RunFor(0.5f);
    // The fade is linear over 1 second, so half the time leaves alpha 0.5; the tolerance allows
    // for about three frames of 1/60 s.
    EXPECT_NEAR(background->alpha(), 0.5f, 0.05f);
    EXPECT_NEAR(text->alpha(), 0.5f, 0.05f);
    EXPECT_TRUE(panel->activeSelf());
    RunFor(0.6f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TipsTest, ASecondTipReplacesTheFirstAndGetsAFullFade) {
    tips->ShowWarningUi("该建筑已达上限!");
    RunFor(0.7f);
    tips->ShowWarningUi("这里不能放置建筑!");
    EXPECT_EQ(text->text(), "这里不能放置建筑!");
    EXPECT_FLOAT_EQ(background->alpha(), 1);
    RunFor(0.9f); // past the end of the first fade
    EXPECT_TRUE(panel->activeSelf());
    // The second fade is 0.9 seconds old, which leaves about 0.1. Had the first one kept running,
    // its end would have hidden the panel already.
    EXPECT_GT(text->alpha(), 0.05f);
    RunFor(0.2f);
    EXPECT_FALSE(panel->activeSelf());
}

// Hiding is the fade's doing, not that of ToolTipsUI: without the component nothing ever ends the
// tip.
TEST_F(TipsTest, APanelWithoutFadesShowsTheTipForEver) {
    scene().Destroy(*fade);
    Step();
    tips->ShowWarningUi("建造失败！");
    RunFor(5);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text(), "建造失败！");
    EXPECT_FLOAT_EQ(text->alpha(), 1);
}

TEST_F(TipsTest, EndlessLoopsKeepThePanelVisibleEachLoopFromFullOpacity) {
    fade->Loop = -1;
    tips->ShowWarningUi("下一波恐龙即将到来！请做好准备!");
    RunFor(2.5f);
    EXPECT_TRUE(panel->activeSelf());
    // 2.5 seconds is the middle of the third loop. A loop that did not go back to full opacity
    // would show 0 here.
    EXPECT_NEAR(text->alpha(), 0.5f, 0.05f);
}

TEST_F(TipsTest, WithScaleToTheShorterAnimationHidesThePanel) {
    fade->FadeTime = 2;
    fade->OpenScaleAnimation = true;
    fade->ScaleVector3 = {1.2f, 1.2f, 1};
    fade->ScaleTime = 0.5f;
    fade->ScaleTextMeshs = {text};
    tips->ShowWarningUi("资源不足升级！");
    RunFor(0.3f);
    EXPECT_GT(text->transform().localScale().x, 1.05f);
    EXPECT_TRUE(panel->activeSelf());
    RunFor(0.3f);
    // At 0.6 seconds the 0.5-second scaling is over while the 2-second fade is not a third
    // through; whichever ends first hides the panel.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_NEAR(text->transform().localScale().x, 1.2f, 1e-4f);
}

TEST_F(TipsTest, FadesStandStillWhileTheGameIsPaused) {
    tips->ShowWarningUi("请注意！您所在的位置即将投放空投!");
    RunFor(0.3f);
    float alpha = text->alpha();
    Time::SetTimeScale(0);
    // Three seconds would outlast the fade three times if it ignored the time scale.
    RunFor(3);
    EXPECT_FLOAT_EQ(text->alpha(), alpha);
    EXPECT_TRUE(panel->activeSelf());
    // The fade resumes where it stopped: 0.3 seconds before the pause and 1 after it pass its end.
    Time::SetTimeScale(1);
    RunFor(1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TipsTest, KillingEveryTweenLeavesTheTipOnScreenUntilTheNext) {
    tips->ShowWarningUi("您的木材不足!无法修理！");
    RunFor(0.4f);
    // A killed tween does not run its completion, and that is what hides the panel. The next tip
    // starts a new fade and recovers.
    TweenManager::Of(scene()).KillAll();
    RunFor(3);
    EXPECT_TRUE(panel->activeSelf());
    tips->ShowWarningUi("木材不足，无法建造！");
    RunFor(1.1f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TipsTest, BlinkingTextLoopsForEverFromItsStartingAlpha) {
    // The alpha is set before the blink's first frame, because that is the value each loop starts
    // from.
    text->SetAlpha(0.8f);
    auto& blink = Create("Blink").AddComponent<AnimatorTextPro>();
    blink.Source = text;
    blink.FadeTime = 1;
    Step();
    RunFor(0.5f);
    EXPECT_NEAR(text->alpha(), 0.4f, 0.03f);
    RunFor(0.6f); // into the second loop, again from 0.8
    // 1.1 seconds is a tenth into the second loop: 0.8 * 0.9 = 0.72.
    EXPECT_NEAR(text->alpha(), 0.72f, 0.03f);
    RunFor(10);
    EXPECT_TRUE(TweenManager::Of(scene()).IsTweening(*text));
}

} // namespace
} // namespace gameui_test
