/*
 * Checks the behaviour-tree tasks that drive agents, first one by one and then inside whole
 * creatures. For a single task, a small JSON tree is loaded, bound to an agent and ticked by hand,
 * and the test reads the returned status along with what changed on the agent. The later tests
 * load creatures from content and let the scene run, so that seeing, seeking, attacking and
 * following work together. A last test, outside the fixture, checks that a tree is refused when a
 * task names no agent.
 */
#include "engine/core/Random.h"
#include "engine/bt/BehaviorTree.h"
#include "game/Tasks/QSeek.h"
#include "game/Tasks/QTasks.h"
#include "tests/ai/AiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace ai_testing;
using bt::TaskStatus;
using Quarn::Ai::AIMission;
using Quarn::Ai::AiState;
using Quarn::Ai::TargetCheckMode;

namespace {

class Tasks : public AiFixture {
protected:
    // A tree holding one task, on an object of its own so that only the test ticks it.
    bt::BehaviorTree& TreeFor(QAIBase& ai, const nlohmann::json& task) {
        // Both variables are declared so that a task can refer to either, but only Self is filled
        // in below. Target stays empty until a test sets it.
        nlohmann::json doc = {{"variables", {{"Self", "gameobject"}, {"Target", "gameobject"}}},
                              {"root", task}};
        auto& tree = Create("Brain").AddComponent<bt::BehaviorTree>(
            bt::BehaviorTreeAsset::Load(JsonNode(doc, "test-tree.json")));
        // A disabled tree is not ticked by the scene's frames, so each Tick in a test is exactly
        // one run of the task.
        tree.SetEnabled(false);
        // Lets a tree whose task has finished run it again on the next Tick, which tests with two
        // ticks on one tree depend on.
        tree.restartWhenComplete = true;
        tree.SetVariableValue("Self", &ai.gameObject());
        return tree;
    }
    // Returns the state after one tick: Running for a task that needs more frames, otherwise its
    // result.
    TaskStatus Tick(bt::BehaviorTree& tree) {
        tree.Tick();
        return tree.ExecutionStatus();
    }
    // A body on the player's layer, `distance` metres from the origin along `direction`.
    GameObject& Prey(const char* name, float distance, Vector3 direction) {
        // The layer is what makes a body prey. The direction is normalised, so its length does not
        // matter: {1, 0, 1} at distance 4 lands at about {2.83, 0, 2.83}.
        GameObject& go = Create(name);
        go.SetLayer(Layers::NameToLayer("Player"));
        go.transform().SetPosition(direction.Normalized() * distance);
        go.AddComponent<SphereCollider>().SetRadius(0.3f);
        return go;
    }
    // Stands at the origin and sees 10 metres, so the distance given to Prey decides directly
    // whether a body is in sight.
    QAIBase& Hunter(TargetCheckMode mode = TargetCheckMode::Closer) {
        QAIBase& ai = MakeAgent("Hunter", {0, 0, 0});
        ai.targetCheckMode = mode;
        ai.DetectionRadius = 10;
        return ai;
    }
};

// Second and Third are both 2 metres away, and the one created first wins. The body at 12 is
// beyond the radius. One roar marks the new target.
TEST_F(Tasks, SightTakesTheNearestAndTheEarliestOfEquals) {
    QAIBase& ai = Hunter();
    Prey("Far", 5, {1, 0, 0});
    GameObject& second = Prey("Second", 2, {0, 0, 1});
    Prey("Third", 2, {-1, 0, 0});
    Prey("OutOfSight", 12, {0, 0, -1});
    auto& tree = TreeFor(ai, {{"type", "QSeeTarget"}, {"Self", {{"var", "Self"}}}});
    Step();
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(ai.CurTarget.Get(), &second);
    EXPECT_EQ(PlaysOf("AiRoar"), 1u);
}

TEST_F(Tasks, SightWithOneBodyTakesItInEitherMode) {
    for (TargetCheckMode mode : {TargetCheckMode::Closer, TargetCheckMode::Random}) {
        QAIBase& ai = Hunter(mode);
        GameObject& only = Prey("Only", 4, {1, 0, 1});
        auto& tree = TreeFor(ai, {{"type", "QSeeTarget"}, {"Self", {{"var", "Self"}}}});
        Step();
        // Forgets sounds played so far, so the single roar counted below belongs to this tick.
        backend->Clear();
        EXPECT_EQ(Tick(tree), TaskStatus::Success);
        EXPECT_EQ(ai.CurTarget.Get(), &only);
        EXPECT_EQ(PlaysOf("AiRoar"), 1u);
        // Clears away the agent, body and tree and lets a frame pass, so that the second mode
        // meets only its own body.
        Destroy(ai.gameObject());
        Destroy(only);
        Destroy(tree.gameObject());
        Step();
    }
}

// Two reasons to find nothing: the prey at 15 is beyond the radius of 10, and the friend, though
// at the hunter's own place, is on a layer it does not hunt.
TEST_F(Tasks, SightFailsQuietlyWhenNothingIsInRange) {
    QAIBase& ai = Hunter();
    Prey("Away", 15, {1, 0, 0});
    GameObject& friendObject = Create("Friend");
    friendObject.SetLayer(Layers::NameToLayer("Enemy"));
    friendObject.AddComponent<SphereCollider>();
    auto& tree = TreeFor(ai, {{"type", "QSeeTarget"}, {"Self", {{"var", "Self"}}}});
    Step();
    EXPECT_EQ(Tick(tree), TaskStatus::Failure);
    EXPECT_FALSE(ai.CurTarget);
    EXPECT_EQ(PlaysOf("AiRoar"), 0u);
}

TEST_F(Tasks, SightKeepsALiveTargetAndReplacesADeadOneInTheSameTick) {
    QAIBase& ai = Hunter();
    QAIBase& rival = MakeAgent("Rival", {6, 0, 0}, Factions::Companion);
    GameObject& near = Prey("Near", 3, {0, 0, 1});
    auto& tree = TreeFor(ai, {{"type", "QSeeTarget"}, {"Self", {{"var", "Self"}}}});
    Step();
    // Set by hand, so sight has a living target before its first tick. It must keep the rival at 6
    // metres despite the prey at 3, and without a roar, since nothing new was seen.
    ai.CurTarget = &rival.gameObject();
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(ai.CurTarget.Get(), &rival.gameObject()) << "a live target is kept, even with a nearer one";
    EXPECT_EQ(PlaysOf("AiRoar"), 0u);

    // No frame is stepped between the death and the tick, so dropping the dead rival and finding
    // the nearer prey have to happen in one run of the task.
    rival.BeAttack(nullptr, 1000);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(ai.CurTarget.Get(), &near);
}

// All cases share one agent, and each setUp changes only the fields its condition reads. Values
// from earlier cases stay in place, so a new case must set everything it depends on.
TEST_F(Tasks, ConditionsAnswerFromTheAgent) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    GameObject& player = Create("PlayerStandIn");
    Step();
    struct Case {
        const char* what;
        nlohmann::json task;
        std::function<void()> setUp;
        TaskStatus expected;
    };
    const nlohmann::json self = {{"var", "Self"}};
    // Reverse is not a plain negation for QCheckMission: an attack mission without a final target
    // fails both ways, and the reversed check succeeds only once there is a target. The
    // empty-target cases need no set-up, as nothing fills that variable.
    const Case cases[] = {
        {"alive is not Dead, reversed",
         {{"type", "QCheckAiState"}, {"Self", self}, {"CheckState", "Dead"}, {"Reverse", true}},
         [&] { ai.CurAiState = AiState::Idle; },
         TaskStatus::Success},
        {"dead is Dead, reversed",
         {{"type", "QCheckAiState"}, {"Self", self}, {"CheckState", "Dead"}, {"Reverse", true}},
         [&] { ai.CurAiState = AiState::Dead; },
         TaskStatus::Failure},
        {"dead is Dead",
         {{"type", "QCheckAiState"}, {"Self", self}, {"CheckState", "Dead"}},
         [&] { ai.CurAiState = AiState::Dead; },
         TaskStatus::Success},
        {"attack without a final target",
         {{"type", "QCheckMission"}, {"Self", self}, {"CheckMission", "Follow"}},
         [&] { ai.aIMission = AIMission::AttackToTarget, ai.FinalTarget = nullptr; },
         TaskStatus::Failure},
        {"attack without a final target, reversed",
         {{"type", "QCheckMission"}, {"Self", self}, {"CheckMission", "Follow"}, {"Reverse", true}},
         [&] { ai.aIMission = AIMission::AttackToTarget, ai.FinalTarget = nullptr; },
         TaskStatus::Failure},
        {"attack with a final target, reversed",
         {{"type", "QCheckMission"}, {"Self", self}, {"CheckMission", "Follow"}, {"Reverse", true}},
         [&] { ai.aIMission = AIMission::AttackToTarget, ai.FinalTarget = &player; },
         TaskStatus::Success},
        {"following",
         {{"type", "QCheckMission"}, {"Self", self}, {"CheckMission", "Follow"}},
         [&] { ai.aIMission = AIMission::Follow; },
         TaskStatus::Success},
        {"empty target, reversed",
         {{"type", "QHaveTarget"}, {"Target", {{"var", "Target"}}}, {"Reverse", true}},
         [] {},
         TaskStatus::Success},
        {"empty target",
         {{"type", "QHaveTarget"}, {"Target", {{"var", "Target"}}}},
         [] {},
         TaskStatus::Failure},
        {"combat off",
         {{"type", "QCanCombat"}, {"Self", self}},
         [&] { ai.OpenCombatSystem = false; },
         TaskStatus::Failure},
        {"combat on",
         {{"type", "QCanCombat"}, {"Self", self}},
         [&] { ai.OpenCombatSystem = true; },
         TaskStatus::Success},
        {"carried by an airdrop",
         {{"type", "QCheckAiActive"}, {"Self", self}},
         [&] { ai.ActiveAI = false; },
         TaskStatus::Failure},
        {"landed",
         {{"type", "QCheckAiActive"}, {"Self", self}},
         [&] { ai.ActiveAI = true; },
         TaskStatus::Success},
    };
    // Each case gets its own tree, and its set-up runs just before the tick, so the task has to
    // read the agent when it runs and not when it is loaded.
    for (const Case& c : cases) {
        auto& tree = TreeFor(ai, c.task);
        c.setUp();
        EXPECT_EQ(Tick(tree), c.expected) << c.what;
    }
}

TEST_F(Tasks, AttackSucceedsAndAttacksOnlyWithATarget) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    GameObject& victim = Create("Victim");
    auto& tree =
        TreeFor(ai, {{"type", "QAttack"}, {"Self", {{"var", "Self"}}}, {"Target", {{"var", "Target"}}}});
    // Moves the clock off zero, so that a last attack time of 0 can only mean that no attack took
    // place.
    Step(5);
    // Success does not prove an attack: the task also succeeds with an empty target. The attack
    // time tells the two apart.
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_EQ(ai.lastAttackTime(), 0) << "no target, no attack";
    tree.SetVariableValue("Target", &victim);
    EXPECT_EQ(Tick(tree), TaskStatus::Success);
    EXPECT_GT(ai.lastAttackTime(), 0);
}

TEST_F(Tasks, SeekWalksToTheTargetAndResetDropsIt) {
    // The field gives the agent ground to find a path on, and NavAgent and NavMover below do the
    // walking.
    BuildField();
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.gameObject().AddComponent<NavAgent>();
    ai.gameObject().AddComponent<Quarn::Ai::NavMover>();
    GameObject& goal = Create("Goal");
    goal.transform().SetPosition({8, 0, 3});
    auto& tree =
        TreeFor(ai, {{"type", "QSeek"}, {"Self", {{"var", "Self"}}}, {"speed", 6}, {"arriveDistance", 1}});
    Step();
    ai.CurTarget = &goal;
    TaskStatus status = TaskStatus::Running;
    // Ticks and steps take turns because the tree is disabled and does not run with the frame. The
    // goal is about 8.5 metres off; at speed 6, stopping 1 metre short, that takes roughly 76 of
    // the 300 frames.
    for (int i = 0; i < 300 && status == TaskStatus::Running; ++i) {
        status = Tick(tree);
        Step();
    }
    EXPECT_EQ(status, TaskStatus::Success);
    EXPECT_LT(Vector3::Distance(ai.transform().position(), goal.transform().position()), 1.5f);

    // The tree holds a single task, so the first one is the seek. The cast gives access to its own
    // reach test, which accepts a point on the field and refuses one 40 metres above it.
    auto* seek = dynamic_cast<QSeek*>(tree.tasks().front());
    ASSERT_TRUE(seek);
    EXPECT_TRUE(seek->CanReachTarget({-10, 0, -10}));
    EXPECT_FALSE(seek->CanReachTarget({0, 40, 0}));
    // Resetting also reaches the agent: its current target is cleared, not just the state of the
    // task.
    tree.ResetTasks();
    EXPECT_FALSE(ai.CurTarget);
}

// The whole road: a creature from content sent after the player walks up and bites.
TEST_F(Tasks, RaptorSentAfterThePlayerBitesIt) {
    BuildField();
    // Registers the creature templates, so it has to come before the lookup by name, whose result
    // is dereferenced.
    Quarn::Ai::LoadCreatures(scene(), JsonNode(nlohmann::json("creatures"), "level.json"));
    auto& player = MakePlayer({0, 0, 0});
    GameObject& raptor =
        Instantiate(scene(), *scene().Templates().Find("Raptor"), {25, 0, 0}, Quaternion::Identity());
    auto* ai = raptor.GetComponent<QAIBase>();
    ai->InitAi({25, 0, 0});
    ai->SetTarget(&player.gameObject(), AIMission::AttackToTarget);
    // Nothing is ticked by hand here: the creature's own tree has to carry it over 25 metres and
    // then attack.
    RunFor(15);
    EXPECT_LT(Vector3::Distance(raptor.transform().position(), player.transform().position()), 2.0f);
    EXPECT_LT(player.CurHealth, 100) << "the bite lands from the attack animation's event";
    EXPECT_GT(PlaysOf("AiAttack"), 0u);
}

TEST_F(Tasks, CreatureKilledMidChaseStopsWhereItFell) {
    BuildField();
    Quarn::Ai::LoadCreatures(scene(), JsonNode(nlohmann::json("creatures"), "level.json"));
    auto& player = MakePlayer({0, 0, 0});
    GameObject& raptor =
        Instantiate(scene(), *scene().Templates().Find("Raptor"), {6, 0, 0}, Quaternion::Identity());
    auto* ai = raptor.GetComponent<QAIBase>();
    ai->InitAi({6, 0, 0});
    ai->SetTarget(&player.gameObject(), AIMission::AttackToTarget);
    RunFor(0.3f);
    ASSERT_TRUE(ai->CurTarget) << "the raptor saw the player";
    // Moves the prey far away once it has been seen. The distance check below then makes sure that
    // the raptor dies while running and not while biting.
    player.transform().SetPosition({-25, 0, 0});
    RunFor(0.5f);
    ASSERT_GT(Vector3::Distance(raptor.transform().position(), player.transform().position()), 5.0f);
    ai->BeAttack(nullptr, 1000);
    // Gives the body 20 frames to come to rest before its place is noted; the following second may
    // move it less than 0.3 metres.
    Step(20);
    const Vector3 fell = raptor.transform().position();
    Step(60);
    EXPECT_LT(Vector3::Distance(raptor.transform().position(), fell), 0.3f) << "the body does not slide on";
}

TEST_F(Tasks, MercenaryFollowsFightsAndHoldsWhenToldToDefend) {
    BuildField();
    Quarn::Ai::LoadCreatures(scene(), JsonNode(nlohmann::json("creatures"), "level.json"));
    auto& player = MakePlayer({0, 0, 0});
    GameObject& merc =
        Instantiate(scene(), *scene().Templates().Find("Mercenary"), {2, 0, 0}, Quaternion::Identity());
    auto* ai = merc.GetComponent<QAIBase>();
    ai->InitAi({2, 0, 0});
    Step();

    // About 24 metres from the mercenary, so it has to walk to get back within its follow
    // distance.
    player.transform().SetPosition({-20, 0, 10});
    RunFor(10);
    EXPECT_LT(Vector3::Distance(merc.transform().position(), player.transform().position()),
              ai->StartFollowDistance + 0.5f);

    QAIBase& enemy = MakeAgent("Enemy", merc.transform().position() + Vector3{4, 0, 0});
    // Enough health to outlast five seconds of fighting, so the test can read the damage from a
    // living enemy.
    enemy.MaxHealth = enemy.CurHealth = 1000;
    RunFor(5);
    EXPECT_LT(enemy.CurHealth, 1000) << "the companion fights what comes in sight";
    // Leaves nothing to fight, so only the player walking off could draw the mercenary from its
    // post.
    Destroy(enemy.gameObject());

    Step();
    ai->DefendPosition();
    // Read after the order, which is what sets the post. The player then moves some 45 metres
    // away, so a mercenary still following would be far outside the 1.5 metres allowed.
    const Vector3 post = ai->FinalPosition;
    player.transform().SetPosition({20, 0, -10});
    RunFor(8);
    EXPECT_LT(Vector3::Distance(merc.transform().position(), post), 1.5f) << "a defender holds its post";
}

} // namespace

// Every game task acts for the agent in "Self": one that is not told would fail on every tick, and
// the creatures would never attack. Such a tree is refused at load instead.
TEST(TaskContent, EveryGameTaskNeedsItsAgent) {
    // There is no fixture here, so the content root is set and the registry filled by the test
    // itself.
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
    engine::bt::TaskRegistry registry;
    RegisterQTasks(registry);
    for (const char* type : {"QSeeTarget", "QSeek", "QAttack", "QCanCombat", "QCheckAiActive", "QCheckAiState",
                             "QCheckMission"}) {
        // The variable Self is declared, but the task does not refer to it. Declaring it must not
        // be enough.
        const nlohmann::json doc = {{"variables", {{"Self", "gameobject"}}}, {"root", {{"type", type}}}};
        try {
            engine::bt::BehaviorTreeAsset::Load(engine::JsonNode(doc, "t.json"), registry);
            ADD_FAILURE() << type << " loaded without its agent";
        } catch (const engine::ContentError& e) {
            // The whole message is compared, including the place in the tree: for QSeek it reads
            // t.json: $.root: a QSeek needs "Self". Changing the wording at load breaks this test.
            EXPECT_EQ(std::string(e.what()), std::string("t.json: $.root: a ") + type + " needs \"Self\"");
        }
    }
}
