/*
 * Drives the two on-screen sticks with simulated touches and checks what they write into the
 * shared TopDownInput: move direction with walk or run, and aim direction with the aiming and
 * firing flags. A touch moves a stick's knob, and the knob's offset from the centre decides the
 * rest. Some results arrive in a fixed step, so several tests call Settle before reading them. The
 * last test calls a PressButton's pointer handlers directly, without a scene.
 */
#include "tests/ui/UiFixture.h"

#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/MoveMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Ui/PressButton.h"

#include <gtest/gtest.h>

using namespace engine;
using Quarn::TopDownInput::AimMobile;
using Quarn::TopDownInput::MoveMobile;
using Quarn::TopDownInput::TopDownInput;

namespace gameui_test {
namespace {

// Two sticks 200 units wide (radius 100) at a canvas scale of 1: the move stick centred at (300, 300)
// and the aim stick at (1500, 300).
class TopDownInputTest : public ui_test::UiFixture {
protected:
    TopDownInputTest() {
        Sprite s;
        for (const char* name : {"t_shoot", "t_aim", "t_auto", "t_single"}) {
            s.name = name;
            SpriteRegistry::Register(s);
        }
        input = &Create("Input").AddComponent<TopDownInput>();

        auto& moveArea = Stick("MoveInput", {300, 300});
        moveKnob = &Knob(moveArea);
        move = &moveArea.gameObject().AddComponent<MoveMobile>();
        move->Handle = moveKnob;
        move->WalkHandleScale = 0.5f;

        auto& aimArea = Stick("AimInput", {1500, 300});
        aimKnob = &Knob(aimArea);
        auto& cancel = Box("CancelUi", {0, 0}, {100, 40}, &aimArea.gameObject(), false);
        cancel.gameObject().AddComponent<Text>().SetText("拖回圈内取消射击");
        toggle = Box("AutoShootButton", {1000, 50}, {100, 100}).GetComponent<Image>();
        aim = &aimArea.gameObject().AddComponent<AimMobile>();
        aim->Handle = aimKnob;
        aim->rectTransform = &aimArea;
        aim->CancelUi = cancel.GetComponent<Text>();
        aim->LongPressTime = 0.5f;
        aim->SmoothScale = 0.05f;
        aim->ShootIcon = SpriteRegistry::Find("t_shoot");
        aim->AimIcon = SpriteRegistry::Find("t_aim");
        aim->AutoShootIcon = SpriteRegistry::Find("t_auto");
        aim->SingleShootIcon = SpriteRegistry::Find("t_single");
        aim->AutoShootButton = toggle;
        // The fields are filled in before this first frame, so the sticks start with their knobs,
        // icons and scales in place.
        Step();
    }

    RectTransform& Stick(const std::string& name, Vector2 centre) {
        auto& r = Box(name, centre, {200, 200});
        // A central pivot makes the given position the middle of the stick, which is what the
        // offsets in the tests are measured from.
        r.SetPivot({0.5f, 0.5f});
        return r;
    }
    RectTransform& Knob(RectTransform& area) {
        auto& k = Box("Handle", {}, {60, 60}, &area.gameObject());
        k.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        k.SetPivot({0.5f, 0.5f});
        // The knob lies over the middle of its stick. If it took raycasts, a touch there would hit
        // the knob instead of the area that carries the stick component.
        k.GetComponent<Image>()->SetRaycastTarget(false);
        return k;
    }
    // Frames enough for a fixed step to run after the last input.
    void Settle() { Frame(), Frame(); }
    Vector2 AimKnobOffset() const { return aimKnob->position() - Vector2{1500, 300}; }

    TopDownInput* input;
    MoveMobile* move;
    AimMobile* aim;
    RectTransform* moveKnob;
    RectTransform* aimKnob;
    Image* toggle;
};

// The walk zone is the radius times WalkHandleScale: 100 * 0.5 = 50 units. Exactly 50 still walks
// and 50.5 runs, in whichever direction the finger goes.
TEST_F(TopDownInputTest, MoveStickWalksUpToTheWalkZoneAndRunsBeyond) {
    EXPECT_FLOAT_EQ(move->MoveInputUiRidus, 100);
    Down(0, {300, 300});
    struct Case {
        Vector2 finger;
        bool run;
    };
    const Case cases[] = {
        {{350, 300}, false}, {{350.5f, 300}, true}, {{300, 250}, false}, {{300, 200}, true}};
    for (const Case& c : cases) {
        MoveTo(0, c.finger);
        Settle();
        EXPECT_EQ(moveKnob->position(), c.finger);
        EXPECT_EQ(input->isRun, c.run) << c.finger.x << "," << c.finger.y;
        EXPECT_EQ(input->isWalk, !c.run);
        // The distance chooses only between walking and running; the direction has length 1 at 50
        // units as well as at 100.
        EXPECT_NEAR(input->MoveDirection.Magnitude(), 1, 1e-5f);
    }
    EXPECT_EQ(input->MoveDirection, Vector2(0, -1));
    // The knob follows the finger without limit; the direction stays a unit vector.
    MoveTo(0, {900, 300});
    Settle();
    EXPECT_EQ(moveKnob->position(), Vector2(900, 300));
    EXPECT_EQ(input->MoveDirection, Vector2(1, 0));

    Up(0, {900, 300});
    // Letting go clears the direction and the flags at once, with no Settle in between.
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_FALSE(input->isRun || input->isWalk || move->isPress);
    EXPECT_EQ(moveKnob->position(), Vector2(300, 300));
}

// The offset has no length here, so normalising it must give zero rather than NaN. A distance of 0
// is inside the walk zone, hence walking with no direction.
TEST_F(TopDownInputTest, PressingAtTheCentreGivesNoDirectionButWalks) {
    Down(0, {300, 300});
    Settle();
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_TRUE(input->isWalk);
}

// The ring begins at 100 - 15 = 85, inclusive, and has no outer edge: 120 still counts.
TEST_F(TopDownInputTest, FiringRingStartsFifteenUnitsInsideTheRim) {
    EXPECT_FLOAT_EQ(aim->InputUiRidus, 100);
    const std::pair<float, bool> cases[] = {{84.9f, false}, {85, true}, {120, true}, {40, false}};
    for (auto [offset, ring] : cases) {
        // The knob is placed without any touch, which shows that IsFireArea goes by the knob's
        // position alone.
        aimKnob->SetAnchoredPosition({0, offset});
        EXPECT_EQ(aim->IsFireArea(), ring) << offset;
    }
}

// Passes through the stick's states in order. At 60 units it only aims, at 90 it is in the ring
// and shows the shoot icon and the cancel text, and at 40 it has left firing mode. What a release
// does depends on where it happens: in the ring the knob stays, inside it the stick goes idle.
TEST_F(TopDownInputTest, AimStickAimsThenEntersFiringModeInTheRing) {
    Down(1, {1500, 300});
    EXPECT_TRUE(input->isAim);
    MoveTo(1, {1560, 300});
    EXPECT_EQ(AimKnobOffset(), Vector2(60, 0));
    EXPECT_FALSE(aim->ShooterMode);
    EXPECT_EQ(aim->HandleImage->sprite(), aim->AimIcon);
    EXPECT_FALSE(aim->CancelUi->gameObject().activeSelf());
    EXPECT_EQ(input->AimDirection, Vector2(1, 0));

    MoveTo(1, {1590, 300});
    EXPECT_TRUE(aim->ShooterMode);
    EXPECT_EQ(aim->HandleImage->sprite(), aim->ShootIcon);
    EXPECT_TRUE(aim->CancelUi->gameObject().activeSelf());

    // Released in the ring: the knob stays and aiming goes on.
    Up(1, {1590, 300});
    EXPECT_EQ(AimKnobOffset(), Vector2(90, 0));
    EXPECT_TRUE(input->isAim);
    // A release that ends a drag into the ring only arms the stick; it is no shot.
    EXPECT_FALSE(input->Fire);

    // Dragged back inside and released: back to idle.
    Down(1, {1590, 300});
    MoveTo(1, {1540, 300});
    EXPECT_FALSE(aim->ShooterMode);
    Up(1, {1540, 300});
    EXPECT_FALSE(input->isAim);
    EXPECT_EQ(AimKnobOffset(), Vector2(0, 0));
}

TEST_F(TopDownInputTest, AimDirectionIsSmoothedTowardTheKnob) {
    Down(1, {1500, 300});
    MoveTo(1, {1560, 300});
    MoveTo(1, {1500, 360}); // the knob now stands straight above the centre
    // One frame of smoothing turns the direction part of the way from right to up.
    EXPECT_GT(input->AimDirection.x, 0.05f);
    EXPECT_GT(input->AimDirection.y, 0.05f);
    // The blend of two directions is shorter than 1, so it has to be normalised again after
    // smoothing.
    EXPECT_NEAR(input->AimDirection.Magnitude(), 1, 1e-5f);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(input->AimDirection.x, 0, 1e-3f);
    EXPECT_NEAR(input->AimDirection.y, 1, 1e-3f);
}

TEST_F(TopDownInputTest, TapInFiringModeFiresOnceAndTheSlightestMoveDoesNot) {
    // This first drag only brings the stick into firing mode, where a tap counts as a shot.
    Down(1, {1500, 300});
    MoveTo(1, {1590, 300});
    Up(1, {1590, 300});
    ASSERT_TRUE(aim->ShooterMode);

    Down(1, {1590, 300});
    Up(1, {1590, 300});
    EXPECT_TRUE(input->Fire);
    // The flag is cleared by hand so that the next check sees only what the second gesture does.
    input->Fire = false;

    Down(1, {1590, 300});
    // One unit is enough to make the press a drag, although the knob at 91 is still in the ring.
    MoveTo(1, {1591, 300});
    Up(1, {1591, 300});
    EXPECT_FALSE(input->Fire);
}

TEST_F(TopDownInputTest, AutomaticFireStartsAfterTheLongPressAndRepeatsEveryFrame) {
    toggle->gameObject().SetActive(true);
    aim->SwitchFireMode();
    EXPECT_TRUE(aim->AutoFire);
    EXPECT_EQ(toggle->sprite(), aim->AutoShootIcon);
    Down(1, {1500, 300});
    MoveTo(1, {1590, 300});
    Up(1, {1590, 300});

    // The finger now rests without moving, which is what the long press is timed on.
    Down(1, {1590, 300});
    std::vector<int> fired;
    for (int frame = 1; frame <= 45; ++frame) {
        // Clearing the flag before the frame means each recorded number is a frame that fired
        // anew, not a leftover.
        input->Fire = false;
        Frame();
        if (input->Fire) fired.push_back(frame);
    }
    // 0.5 s is 30 frames of 1/60 s counting the press frame; every later frame fires too.
    ASSERT_FALSE(fired.empty());
    // One frame of slack, since adding up 1/60 may reach 0.5 a frame early or late.
    EXPECT_GE(fired.front(), 29);
    EXPECT_LE(fired.front(), 30);
    // The count leaves no gaps: if the first shot is in frame 30, frames 30 to 45 give 16.
    EXPECT_EQ(fired.size(), static_cast<size_t>(45 - fired.front() + 1));
    Up(1, {1590, 300});

    aim->SwitchFireMode();
    EXPECT_FALSE(aim->AutoFire);
    EXPECT_EQ(toggle->sprite(), aim->SingleShootIcon);
}

// The split into halves applies only when two fingers are down. A lone finger keeps the stick it
// pressed, wherever it goes.
TEST_F(TopDownInputTest, OneFingerOnTheLeftHalfStillDrivesThePressedAimStick) {
    Down(0, {1500, 300});
    MoveTo(0, {800, 300}); // far into the left half
    EXPECT_EQ(AimKnobOffset(), Vector2(-700, 0));
    EXPECT_FALSE(move->isPress);
}

TEST_F(TopDownInputTest, WithTwoFingersEachStickTakesItsOwnHalf) {
    Down(0, {300, 300});
    Down(1, {1500, 300});
    // Both touches move inside one frame, so each stick has to pick its own from the two.
    Frame([] {
        Input::TouchMove(0, {300, 360});
        Input::TouchMove(1, {1560, 300});
    });
    Settle();
    EXPECT_EQ(moveKnob->position(), Vector2(300, 360));
    EXPECT_EQ(input->MoveDirection, Vector2(0, 1));
    EXPECT_EQ(AimKnobOffset(), Vector2(60, 0));
    EXPECT_EQ(input->AimDirection.y, 0);

    // Lifting the move finger leaves the aim stick alone.
    Up(0, {300, 360});
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_TRUE(input->isAim);
}

TEST_F(TopDownInputTest, HalfOfTheScreenIsTakenInWholePixels) {
    // On a 1921-pixel screen the halves meet at 960.
    Input::SetScreenSize({1921, 1080});
    Down(0, {300, 300});
    // This touch is on neither stick, yet it still counts as the second finger. With a middle of
    // 960.5 it would fall in the left half and compete for the move stick.
    Down(1, {960, 700});
    MoveTo(0, {300, 320});
    Settle();
    EXPECT_EQ(moveKnob->position(), Vector2(300, 320)); // the touch at 960 belongs to the right half
}

TEST_F(TopDownInputTest, HidingTheSticksWhileHeldLetsThemGo) {
    Down(0, {300, 300});
    Down(1, {1500, 300});
    Frame([] {
        Input::TouchMove(0, {300, 380});
        Input::TouchMove(1, {1540, 300});
    });
    Settle();
    // Confirms that both sticks are really in use; otherwise the checks after hiding would prove
    // nothing.
    ASSERT_TRUE(input->isRun);
    ASSERT_TRUE(input->isAim);
    move->gameObject().SetActive(false);
    aim->gameObject().SetActive(false);
    // No finger has been lifted yet, so switching the objects off must itself clear the input.
    // Otherwise the player would keep running.
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_FALSE(input->isRun || input->isWalk || input->isAim);
    // The fingers lift while the sticks are hidden. When shown again the sticks must be idle, not
    // still held.
    Up(0, {300, 380});
    Up(1, {1540, 300});
    move->gameObject().SetActive(true);
    aim->gameObject().SetActive(true);
    Settle();
    EXPECT_EQ(input->MoveDirection, Vector2::Zero());
    EXPECT_EQ(moveKnob->position(), Vector2(300, 300));
}

TEST(PressButton, RaisesItsHooksOnPressReleaseAndClick) {
    Quarn::Ui::PressButton button;
    std::vector<std::string> seen;
    button.PresseEvent.AddListener([&] { seen.push_back("press"); });
    button.UpEvent.AddListener([&] { seen.push_back("up"); });
    button.ClickEvent.AddListener([&] { seen.push_back("click"); });
    PointerEventData e;
    button.OnPointerDown(e);
    button.OnPointerUp(e);
    button.OnPointerClick(e);
    // Each handler raises its own hook once; a press or a release alone does not count as a click.
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "up", "click"}));
}

} // namespace
} // namespace gameui_test
