// The controllers of content/anim played through: the states, events and behaviours the game relies on.
#include "engine/anim/Animator.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Null outside a test. Note checks for that, so a call that comes after the fixture has let go of
// its list is ignored.
std::vector<std::string>* g_calls = nullptr;
void Note(std::string entry) {
    if (g_calls) g_calls->push_back(std::move(entry));
}

// One class plays each of the game's behaviours. The name given at registration tells them apart
// in the list.
class Named final : public StateMachineBehaviour {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { Note("enter " + name_); }
    void OnStateExit(Animator&, const AnimatorStateInfo&) override { Note("exit " + name_); }

private:
    std::string name_;
};

// Answers each event it is sent, whatever the name, and so lists what the controllers raise in
// order.
class Answers final : public Component {
public:
    bool OnMessage(std::string_view name, const MessageArg&) override {
        Note(std::string(name));
        return true;
    }
};

// The loader refuses an event that is not registered, so one newly used in the controllers loaded
// here must be added to this list too.
const char* kEvents[] = {"PlayFootstep",
                         "PlayFootstepSound",
                         "AttackAnimationEvent",
                         "StartReloadAnimationEvent",
                         "EndReloadAnimationEvent",
                         "PlayMagOutSoundAnimationEvent",
                         "PlayMagINSoundAnimationEvent",
                         "PlayCockingSoundAnimationEvent",
                         "StartInteractiveEvent",
                         "EndStartInteractiveEvent",
                         "DeathAnimationEvent"};

class ContentControllerTest : public testing_support::SceneFixture {
protected:
    ContentControllerTest() {
        g_calls = &calls;
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        // The factory holds its own copy of the name, because it runs when a controller needs the
        // behaviour, long after this loop.
        for (const char* b : {"AimAnimation", "BeAttzck", "FireAnimationController", "InteractiveAnimation"})
            registry.RegisterBehaviour(b, [name = std::string(b)] { return std::make_unique<Named>(name); });
        for (const char* e : kEvents)
            registry.RegisterEvent(e);
    }
    ~ContentControllerTest() override { g_calls = nullptr; }

    Animator& Spawn(const std::string& file) {
        auto& go = Create("Animated");
        go.AddComponent<Answers>();
        return go.AddComponent<Animator>(AnimatorController::LoadContent(file, registry));
    }
    // Compares whole entries, so "PlayFootstep" does not count "PlayFootstepSound".
    long Count(std::string_view call) const { return std::count(calls.begin(), calls.end(), call); }

    AnimatorRegistry registry;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(ContentControllerTest, AgentWalksAttacksOnceAndStaysDead) {
    Animator& a = Spawn("anim/agent.json");
    a.SetFloat("Speed", 2);
    Step();
    EXPECT_TRUE(a.IsInState(0, "Walk"));
    RunFor(1.0f);
    EXPECT_EQ(Count("PlayFootstepSound"), 2);

    a.SetTrigger("Attack");
    Step();
    EXPECT_TRUE(a.IsInState(0, "NormalAttack"));
    // Long enough for the attack to finish, so a second attack event would show in the count.
    RunFor(0.95f);
    EXPECT_EQ(Count("AttackAnimationEvent"), 1);
    EXPECT_FALSE(a.IsInState(0, "NormalAttack"));

    a.SetBool("Dead", true);
    Step();
    EXPECT_TRUE(a.IsInState(0, "Dead"));
    // An Animator skips just the any-state transition into the current state. Keeping a dead agent
    // from attacking is therefore up to the conditions in agent.json, and this checks them.
    a.SetTrigger("Attack");
    RunFor(0.5f);
    EXPECT_TRUE(a.IsInState(0, "Dead"));
}

TEST_F(ContentControllerTest, PlayerReloadRaisesItsEventsInOrder) {
    Animator& a = Spawn("anim/player.json");
    const int upper = a.GetLayerIndex("UpperBody");
    ASSERT_GT(upper, 1);
    a.SetTrigger("Reload");
    Step();
    EXPECT_TRUE(a.IsInState(upper, "Reload"));
    RunFor(2.0f);
    std::vector<std::string> reload;
    // The reload events share the text "AnimationEvent". Footsteps and the "enter" and "exit"
    // entries do not contain it and drop out.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(reload),
                 [](const std::string& c) { return c.find("AnimationEvent") != std::string::npos; });
    EXPECT_EQ(reload,
              (std::vector<std::string>{"StartReloadAnimationEvent", "PlayMagOutSoundAnimationEvent",
                                        "PlayMagINSoundAnimationEvent", "PlayCockingSoundAnimationEvent",
                                        "EndReloadAnimationEvent"}));
    EXPECT_TRUE(a.IsInState(upper, "Unarmed"));
}

TEST_F(ContentControllerTest, PlayerAimFireAndHitReactionTellTheirBehaviours) {
    Animator& a = Spawn("anim/player.json");
    a.SetBool("Aim", true);
    Step();
    // Fire is held for a single frame, so what keeps the state afterwards is its own length and
    // not the parameter.
    a.SetBool("Fire", true);
    Step();
    a.SetBool("Fire", false);
    Step();
    // A shot's state plays out its recoil before the aim comes back.
    EXPECT_TRUE(a.IsInState(2, "Fire"));
    RunFor(0.2f);
    EXPECT_TRUE(a.IsInState(2, "Aim"));
    // The Fire state carries AimAnimation as well as its own behaviour. Going from Aim to Fire
    // gives one exit and two enters, and coming back gives two exits and one enter. The old
    // state's exits come before the new state's enters.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"enter AimAnimation", "exit AimAnimation", "enter AimAnimation",
                                        "enter FireAnimationController", "exit AimAnimation",
                                        "exit FireAnimationController", "enter AimAnimation"}));
    // Drops the aiming entries, so the counts below belong to the hit alone.
    calls.clear();
    a.SetTrigger("BeBigAttack");
    Step();
    EXPECT_TRUE(a.IsInState(0, "BeAttack"));
    RunFor(0.7f);
    EXPECT_EQ(Count("enter BeAttzck"), 1);
    EXPECT_EQ(Count("exit BeAttzck"), 1);
    EXPECT_TRUE(a.IsInState(0, "Idle"));
}

TEST_F(ContentControllerTest, AnInjuredPlayerStepsOnlyWhenWalking) {
    Animator& a = Spawn("anim/player.json");
    ASSERT_EQ(a.GetLayerIndex("Injured"), 1);
    // Events of a layer fire while it has weight, so at full weight any footstep in the limp would
    // be heard along with the base layer's.
    a.SetLayerWeight(1, 1);
    RunFor(1.4f);
    EXPECT_EQ(Count("PlayFootstep"), 0) << "standing still, limping or not, makes no steps";
    a.SetBool("isWalk", true);
    a.SetBool("isMove", true);
    RunFor(1.0f);
    EXPECT_EQ(Count("PlayFootstep"), 2) << "two steps a walk cycle, not doubled by the limp";
}
