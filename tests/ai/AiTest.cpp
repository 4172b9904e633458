/*
 * Checks the behaviour of QAIBase agents and the loading of creatures from JSON, using small
 * scenes built by hand. The agent tests drive a strike in two steps: Attack picks an entry of
 * attackTypes, and AttackAnimationEvent then applies it to CurTarget, so health, randomAttackIndex
 * and the recorded sounds show what each step did. Time moves only when a test calls Step or
 * RunFor, and sixty steps make one second. Random draws are scripted where one exact result
 * matters, and counted over many rolls where the spread matters. The creature tests load
 * descriptions into the scene's templates, instantiate them, and check that a spoilt description
 * fails with an error naming the file and the place.
 */
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Ai/BloodBarUi.h"
#include "game/Ai/Destructible.h"
#include "game/Ai/FootstepAI.h"
#include "game/Level/TemplateKinds.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Loots/AiLoot.h"
#include "tests/ai/AiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace engine;
using namespace ai_testing;
using Quarn::Ai::AIMission;
using Quarn::Ai::AiState;
using Quarn::Ai::AttackType;

namespace {

class Agent : public AiFixture {};

// Each case collects the whole damage values seen in 300 strikes and compares the set for
// equality, so a value that never comes up fails the test just as a value outside the range does.
// With five equally likely values, the chance of missing one in 300 rolls is negligible.
TEST_F(Agent, DamageRollsBetweenTruncatedBoundsUpperExcluded) {
    struct Case {
        Vector2 range;
        std::set<int> expected;
    };
    // The bounds lose their fractions before the roll: 10.9 and 12.9 become 10 and 12, which
    // leaves 10 and 11. Equal bounds would leave nothing once the upper one is excluded, yet they
    // must still give 10.
    const Case cases[] = {{{10, 15}, {10, 11, 12, 13, 14}}, {{10, 10}, {10}}, {{10.9f, 12.9f}, {10, 11}}};
    for (const Case& c : cases) {
        QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
        QAIBase& victim = MakeAgent("Victim", {1, 0, 0}, Factions::Companion);
        // The fields are the animation number, the damage range, the cool-down and the weight. A
        // cool-down of 0 lets all 300 attacks happen within a single frame.
        striker.attackTypes = {{0, c.range, 0, 1}};
        // 300 strikes of at most 14 take 4200, so the victim outlives the loop. Whole numbers of
        // this size are exact in a float, which keeps the differences below exact too.
        victim.MaxHealth = 1e5f;
        Step();
        victim.CurHealth = victim.MaxHealth;
        striker.CurTarget = &victim.gameObject();
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) {
            const float before = victim.CurHealth;
            // A hit drops the chosen attack, so each round has to choose again before the
            // animation event can do damage.
            striker.Attack(nullptr);
            striker.AttackAnimationEvent();
            seen.insert(static_cast<int>(before - victim.CurHealth));
        }
        EXPECT_EQ(seen, c.expected) << "range " << c.range.x << ".." << c.range.y;
        scene().Destroy(striker.gameObject());
        scene().Destroy(victim.gameObject());
        // The step lets the destruction take effect before the next case places a new pair on the
        // same spots.
        Step();
    }
}

// Weights 1 and 3 lay the attacks end to end on a line from 0 to 4. The first covers 0 to 1 and
// the second 1 to 4, so a draw of 1 belongs to both and must go to the first.
TEST_F(Agent, WeightedChoiceGivesSharedEndPointsToTheEarlierAttack) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.attackTypes = {{0, {1, 2}, 0, 1}, {1, {1, 2}, 0, 3}};
    Step();
    ASSERT_EQ(ai.allWeight(), 4);
    const int expected[] = {0, 0, 1, 1, 1};
    for (int r = 0; r <= 4; ++r) {
        // The scripted value stands in for the next random draw, so each whole number from 0 to
        // the sum of the weights is tried once.
        Random::Script({static_cast<double>(r)});
        EXPECT_EQ(ai.RandomAttack(), expected[r]) << "draw " << r;
    }
}

// Unscripted draws: the inclusive top of the range must be reachable and nothing above it. With weights
// 1 and 1 the draw is one of 0, 1, 2 and only 2 picks the second attack, a third of the time; a draw
// that stops short of the sum never picks it, one that goes past it picks it a quarter of the time.
TEST_F(Agent, TheWeightedDrawReachesTheSumAndNoFurther) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.attackTypes = {{0, {1, 2}, 0, 1}, {1, {1, 2}, 0, 1}};
    Step();
    // A fixed seed repeats the same draws on each run, so the outcome does not change from run to
    // run.
    Random::Seed(11);
    int second = 0;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) second += ai.RandomAttack() == 1;
    // Over 6000 draws the share has a standard deviation of about 0.006, so 0.03 leaves ample room
    // around a third while still ruling out both 0 and a quarter.
    EXPECT_NEAR(static_cast<double>(second) / draws, 1.0 / 3, 0.03);
}

// The victim first stands at exactly ArriveDistance, which must count as out of reach, and then
// one centimetre closer, which must count as a hit.
TEST_F(Agent, StrikeLandsOnlyStrictlyInsideReach) {
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    QAIBase& victim = MakeAgent("Victim", {1.5f, 0, 0}, Factions::Companion);
    striker.ArriveDistance = 1.5f;
    Step();
    striker.CurTarget = &victim.gameObject();
    striker.Attack(nullptr);
    const int chosen = striker.randomAttackIndex();
    ASSERT_EQ(chosen, 0);

    // The event is raised by hand; no animator is needed to bring the strike to its moment of
    // impact.
    striker.AttackAnimationEvent();
    EXPECT_EQ(victim.CurHealth, 100);
    EXPECT_EQ(striker.randomAttackIndex(), chosen) << "a miss keeps the chosen attack";
    EXPECT_EQ(PlaysOf("AiAttack"), 1u) << "the attack sound plays hit or miss";

    victim.transform().SetPosition({1.49f, 0, 0});
    // There is no second call to Attack: the miss left the chosen attack in place, so the next
    // event can still land it.
    striker.AttackAnimationEvent();
    // A strike of 10 to 14 leaves between 86 and 90 of the 100 health.
    EXPECT_LE(victim.CurHealth, 90);
    EXPECT_GE(victim.CurHealth, 86);
    EXPECT_EQ(striker.randomAttackIndex(), -1) << "a hit draws a new attack next time";
}

// The reach is set against bodies as wide as the striker's own (radius 0.5 here, reach 1.5 centre to
// centre); a wider body is struck from as far as the side of such a body would be.
TEST_F(Agent, StrikeReachesTheSideOfABodyWiderThanTheStrikers) {
    struct Case {
        float radius, distance;
        bool hit;
    };
    // A radius of 1.0 exceeds the striker's by 0.5, so the reach grows from 1.5 to 2.0: 1.95 hits
    // and 2.05 misses. A radius of 0.2 does not shorten it, since 1.45 still hits.
    const Case cases[] = {{1.0f, 1.95f, true}, {1.0f, 2.05f, false}, {0.5f, 1.45f, true},
                          {0.5f, 1.55f, false}, {0.2f, 1.45f, true}, {0.2f, 1.55f, false}};
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    striker.ArriveDistance = 1.5f;
    for (const Case& c : cases) {
        GameObject& body = Create("Body");
        body.transform().SetPosition({c.distance, 0, 0});
        body.AddComponent<CharacterController>().radius = c.radius;
        auto& armour = body.AddComponent<Quarn::Ai::Destructible>();
        Step();
        // Starting from full health makes the later comparison with MaxHealth a plain test of
        // whether this one strike landed.
        armour.CurHealth = armour.MaxHealth;
        striker.CurTarget = &body;
        striker.Attack(nullptr);
        striker.AttackAnimationEvent();
        EXPECT_EQ(armour.CurHealth < armour.MaxHealth, c.hit) << "radius " << c.radius << " at " << c.distance;
        scene().Destroy(body);
        // The old body has to be gone before the next one is put in almost the same place.
        Step();
    }
}

TEST_F(Agent, StrikeHurtsTheLivingPlayerOnly) {
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    auto& player = MakePlayer({1, 0, 0});
    Step();
    striker.CurTarget = &player.gameObject();
    striker.Attack(nullptr);
    striker.AttackAnimationEvent();
    EXPECT_LT(player.CurHealth, 100);

    player.Death();
    // The hit on the living player dropped the earlier choice, so a new one is drawn here. Finding
    // index 0 afterwards shows that the strike on a dead target stopped before dropping it.
    striker.Attack(nullptr);
    striker.AttackAnimationEvent();
    EXPECT_EQ(player.CurHealth, 0);
    EXPECT_EQ(striker.randomAttackIndex(), 0) << "a dead target keeps the chosen attack";
}

// A target that has no health to lose still uses up the attack. That differs from a dead player,
// against whom the choice is kept.
TEST_F(Agent, StrikeOnSomethingThatCannotBeHurtDropsTheChosenAttack) {
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    GameObject& rock = Create("Rock");
    // Half a metre is well within reach, so distance cannot be the reason that nothing is hurt.
    rock.transform().SetPosition({0.5f, 0, 0});
    Step();
    striker.CurTarget = &rock;
    striker.Attack(nullptr);
    striker.AttackAnimationEvent();
    EXPECT_EQ(striker.randomAttackIndex(), -1);
}

// Attack is deliberately not called, so the event arrives with no entry of attackTypes selected.
// It must do no damage, but the sound is still played.
TEST_F(Agent, StrikeWithoutAChosenAttackOnlySounds) {
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    QAIBase& victim = MakeAgent("Victim", {1, 0, 0}, Factions::Companion);
    Step();
    striker.CurTarget = &victim.gameObject();
    striker.AttackAnimationEvent();
    EXPECT_EQ(victim.CurHealth, 100);
    EXPECT_EQ(PlaysOf("AiAttack"), 1u);
}

TEST_F(Agent, BuildingsAreStruckThroughTheInstalledHooks) {
    QAIBase& striker = MakeAgent("Striker", {0, 0, 0});
    GameObject& wall = Create("Wall");
    wall.transform().SetPosition({1, 0, 0});
    bool destroyed = false;
    float taken = 0;
    // Find answers two questions at once: the return value tells whether the object is a building,
    // and isDead tells whether that building is already destroyed. Both lambdas capture locals by
    // reference, so the test can change the answer later and read the damage.
    QAIBase::Buildings.Find = [&](const GameObject& go, bool& isDead) {
        isDead = destroyed;
        return &go == &wall;
    };
    QAIBase::Buildings.DmageBuilding = [&](GameObject&, float damage) { taken += damage; };
    Step();
    striker.CurTarget = &wall;
    striker.Attack(nullptr);
    striker.AttackAnimationEvent();
    EXPECT_GE(taken, 10);
    EXPECT_TRUE(!QAIBase::IsTargetDead(wall));
    // The hook reads this variable through its reference, so the same wall now reports itself dead
    // without any change to the object.
    destroyed = true;
    EXPECT_TRUE(QAIBase::IsTargetDead(wall));
    // The hooks are static and outlive the test, while the lambdas refer to its local variables.
    // Clearing them keeps later tests from calling into a stack frame that no longer exists.
    QAIBase::Buildings = {};
}

TEST_F(Agent, HealthClampsAndDeathHappensOnce) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.DeadHideTime = 1;
    int deaths = 0;
    ai.DeadEvent.AddListener([&] { ++deaths; });
    Step();
    ai.CurHealth = 5;
    // 5 plus 200 would be 205; the result is held at MaxHealth.
    ai.ChangeHealth(200);
    EXPECT_EQ(ai.CurHealth, 100);

    ai.CurHealth = 5;
    // 5 minus 30 would be -25; health stops at 0 and the agent dies.
    ai.BeAttack(nullptr, 30);
    EXPECT_EQ(ai.CurHealth, 0);
    EXPECT_EQ(ai.CurAiState, AiState::Dead);
    EXPECT_FALSE(ai.collider->enabled());
    ai.BeAttack(nullptr, 30);
    EXPECT_EQ(deaths, 1) << "a dead agent does not die again";

    // Fifty steps are about 0.83 seconds, still short of DeadHideTime. The fifteen after them
    // bring the total to about 1.08 seconds, just past it.
    Step(50);
    EXPECT_TRUE(ai.gameObject().activeSelf());
    Step(15);
    EXPECT_FALSE(ai.gameObject().activeSelf()) << "hidden after DeadHideTime";
}

TEST_F(Agent, LabelAndBarAreBuiltOnceAndFollowHealth) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.AIname = "迅猛龙";
    ai.NameColor = Color::Yellow();
    Quarn::Ai::LoadCreatures(scene(), JsonNode(nlohmann::json::array({"creatures/raptor.json"}), "test"));
    // Both prefabs have to be set before the first step, after which the label, the bar and its
    // slider are expected to exist.
    ai.NameUiPrefab = scene().Templates().Find("AiNameLabel");
    ai.BloodBarPrefab = scene().Templates().Find("AiBloodBar");
    ASSERT_TRUE(ai.NameUiPrefab && ai.BloodBarPrefab);
    Step();
    ASSERT_TRUE(ai.nameUi() && ai.bloodBar() && ai.bloodSlide());
    const auto* text = ai.nameUi()->GetComponentInChildren<Text>(true);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "迅猛龙");
    EXPECT_EQ(ai.bloodSlide()->value(), 1);
    const auto* fill = ai.bloodBar()->GetComponent<Quarn::Ui::BloodBarUi>()->BloodBarColor.Get();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->color(), ai.BloodBarEnmityColor);

    ai.BeAttack(nullptr, 25);
    // 100 minus 25 leaves 75 of 100, and the slider shows health as a share of MaxHealth.
    EXPECT_FLOAT_EQ(ai.bloodSlide()->value(), 0.75f);
    // This takes the remaining 75 health and kills the agent, which must hide the label and the
    // bar without destroying them.
    ai.BeAttack(nullptr, 100);
    EXPECT_FALSE(ai.nameUi()->activeSelf());
    EXPECT_FALSE(ai.bloodBar()->activeSelf());

    GameObject* label = ai.nameUi();
    // InitAi puts the dead agent back into use. The pointer comparison below proves that the label
    // was shown again and not built a second time.
    ai.InitAi({0, 0, 0});
    EXPECT_EQ(ai.nameUi(), label) << "reuse shows the same label";
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(ai.bloodSlide()->value(), 1);
}

TEST_F(Agent, TreeVariablesAreRefreshedEveryFlameUpdateFrames) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0}, Factions::Companion);
    auto& tree = ai.gameObject().AddComponent<bt::BehaviorTree>(
        bt::BehaviorTreeAsset::LoadContent("bt/companion.json"));
    ai.behaviorTree = &tree;
    auto& player = MakePlayer({5, 0, 0});
    Step();
    // The first step may already have filled this in. Clearing it makes the next lookup of the
    // player visible as a change from empty to set.
    ai.FollowTarget = nullptr;
    ASSERT_TRUE(tree.restartWhenComplete);
    ASSERT_EQ(ai.aIMission, AIMission::Follow);
    EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Self")->value).Get(), &ai.gameObject());

    // The new radius must reach the tree's SeeRadius only at the next refresh, not on the frame in
    // which it is set.
    ai.DetectionRadius = 33;
    // Steps up to the last frame before a multiple of 60, checking after each one that nothing was
    // refreshed early. The single step after the loop then lands exactly on the refresh frame.
    while (Time::FrameCount() % 60 != 59) {
        Step();
        ASSERT_NE(std::get<float>(tree.GetVariable("SeeRadius")->value), 33)
            << "frame " << Time::FrameCount();
        ASSERT_FALSE(ai.FollowTarget) << "the follower looks the player up only on refresh frames";
    }
    Step();
    EXPECT_EQ(Time::FrameCount() % 60, 0);
    EXPECT_EQ(std::get<float>(tree.GetVariable("SeeRadius")->value), 33);
    EXPECT_EQ(ai.FollowTarget.Get(), &player.gameObject());
}

TEST_F(Agent, JoiningAFactionMovesLayersAndResetsTheMission) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    GameObject& limb = Create("Limb", &ai.transform());
    limb.AddComponent<SphereCollider>();
    // The limb is switched off to prove that the layer change also searches inactive children.
    limb.SetActive(false);
    Step();
    EXPECT_EQ(ai.gameObject().layer(), Layers::NameToLayer("Enemy"));
    EXPECT_EQ(ai.aIMission, AIMission::AttackToTarget);

    ai.SwitchFaction(Factions::Companion);
    EXPECT_EQ(ai.aIMission, AIMission::Follow);
    EXPECT_EQ(limb.layer(), Layers::NameToLayer("Companion")) << "inactive colliders move too";
    EXPECT_EQ(ai.DetectionLayer.value, LayerMask::Of(Layers::NameToLayer("Enemy")).value);

    // The mission is set by hand to something other than Follow, so that a reset by the next
    // change of faction would show.
    ai.aIMission = AIMission::DefendPosition;
    ai.SwitchFaction(Factions::Player);
    EXPECT_EQ(ai.gameObject().layer(), Layers::NameToLayer("Player"));
    EXPECT_EQ(ai.aIMission, AIMission::DefendPosition) << "other factions change only the layers";
    EXPECT_EQ(ai.DetectionLayer.value, LayerMask::Of(Layers::NameToLayer("Enemy")).value);
}

TEST_F(Agent, AttackWaitsForTheCoolDown) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    // Animation number 2, a cool-down of one second and a weight of 1; being the only entry, it is
    // chosen each time.
    ai.attackTypes = {{2, {1, 2}, 1.0f, 1}};
    const char* controller = R"({
        "parameters": { "Attack": { "type": "trigger" }, "RandomAction": { "type": "float" } },
        "layers": [ { "name": "Base", "states": [ { "name": "Idle", "length": 1, "loop": true } ] } ] })";
    auto& anim = ai.gameObject().AddComponent<Animator>(
        AnimatorController::Load(JsonNode(nlohmann::json::parse(controller), "ai-anim.json")));
    ai.animator = &anim;
    Step(30);
    // Attack passes the animation number of the chosen entry to the animator as RandomAction, so 2
    // is expected there.
    ai.Attack(nullptr);
    const float first = ai.lastAttackTime();
    EXPECT_GT(first, 0);
    EXPECT_EQ(anim.GetFloat("RandomAction"), 2);
    Step(30);
    ai.Attack(nullptr);
    EXPECT_EQ(ai.lastAttackTime(), first) << "half a second into a one-second cool-down";
    // 30 and 31 steps make 61, one more than a full second, so the result does not hang on
    // rounding at the exact end of the cool-down.
    Step(31);
    ai.Attack(nullptr);
    EXPECT_GT(ai.lastAttackTime(), first);
}

// InitAi is called twice on the same agent, first without a navigation mesh and then with one, to
// show that the behaviour tree is enabled only when the agent can be placed.
TEST_F(Agent, InitAiNeedsTheMeshToWakeTheTree) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    auto& nav = ai.gameObject().AddComponent<NavAgent>();
    auto& tree =
        ai.gameObject().AddComponent<bt::BehaviorTree>(bt::BehaviorTreeAsset::LoadContent("bt/enemy.json"));
    ai.navMeshAgent = &nav;
    ai.behaviorTree = &tree;
    Step();
    ai.InitAi({3, 0, 3});
    EXPECT_FALSE(tree.enabled()) << "no mesh to stand on";

    BuildField();
    // Low health and a leftover target imitate an agent that has been used before; InitAi must
    // clear both. The agent itself serves as the target simply because any object will do.
    ai.CurHealth = 10;
    ai.FinalTarget = &ai.gameObject();
    ai.InitAi({3, 0, 3});
    EXPECT_TRUE(tree.enabled());
    EXPECT_NEAR(ai.transform().position().x, 3, 0.05f);
    EXPECT_EQ(ai.CurHealth, 100);
    EXPECT_FALSE(ai.FinalTarget);
    EXPECT_EQ(ai.CurAiState, AiState::Idle);
}

TEST_F(Agent, AgentTakenBackWhileLyingDeadStaysUp) {
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    ai.DeadHideTime = 1;
    Step();
    ai.BeAttack(nullptr, 500);
    // Ten steps are well short of DeadHideTime, so the hiding that began with the death is still
    // pending when the agent is taken back.
    Step(10);
    ai.InitAi({0, 0, 0});
    EXPECT_TRUE(ai.collider->enabled());
    // Two seconds go by, twice DeadHideTime, so a pending hide that had not been cancelled would
    // have struck by now.
    Step(120);
    EXPECT_TRUE(ai.gameObject().activeSelf()) << "the old death must not hide the reused agent";
}

TEST_F(Agent, TargetWithoutAPathIsDropped) {
    BuildField();
    QAIBase& ai = MakeAgent("Ai", {0, 0, 0});
    GameObject& far = Create("Far");
    // Eighty metres above the ground there is no mesh to walk on, so no path can lead there.
    far.transform().SetPosition({0, 80, 0});
    GameObject& near = Create("Near");
    near.transform().SetPosition({5, 0, 5});
    Step();
    ai.CurTarget = &near;
    ai.CheckClearTarget();
    EXPECT_EQ(ai.CurTarget.Get(), &near);
    ai.CurTarget = &far;
    ai.CheckClearTarget();
    EXPECT_FALSE(ai.CurTarget);
}

TEST_F(Agent, LevelFindsTheActiveAgents) {
    QAIBase& a = MakeAgent("A", {0, 0, 0});
    QAIBase& b = MakeAgent("B", {2, 0, 0});
    Step();
    // Agent B still exists but is switched off, so the search must return A alone.
    b.gameObject().SetActive(false);
    ASSERT_TRUE(Quarn::LevelManager::LevelManager::FindActiveAgents);
    auto found = Quarn::LevelManager::LevelManager::FindActiveAgents(scene());
    EXPECT_EQ(found, std::vector<GameObject*>{&a.gameObject()});
}

// A target that names the driver is replaced by the car, whichever of the three target fields
// holds it, and a target that names another object stays. The agents divide these cases among
// them, and the final swap runs the replacement in reverse.
TEST_F(Agent, RetargetingHandsTheDriversPlacesToTheVehicleInThisSceneOnly) {
    GameObject& driver = Create("Driver");
    GameObject& car = Create("Car");
    GameObject& other = Create("Other");
    QAIBase& chaser = MakeAgent("Chaser", {0, 0, 0});
    QAIBase& marcher = MakeAgent("Marcher", {2, 0, 0});
    QAIBase& asleep = MakeAgent("Asleep", {4, 0, 0});
    chaser.CurTarget = &driver;
    chaser.FollowTarget = &other;
    marcher.FinalTarget = &driver;
    marcher.FollowTarget = &driver;
    marcher.CurTarget = &other;
    asleep.CurTarget = &driver;
    asleep.gameObject().SetActive(false);
    // An agent of another scene after an object with the driver's id is not this scene's.
    engine::Scene elsewhere("Elsewhere");
    QAIBase& stranger = elsewhere.CreateObject("Stranger").AddComponent<QAIBase>();
    stranger.CurTarget = Ref<GameObject>(driver);
    Step();

    QAIBase::RetargetAll(scene(), driver, car);
    EXPECT_EQ(chaser.CurTarget.Get(), &car);
    EXPECT_EQ(chaser.FollowTarget.Get(), &other);
    EXPECT_EQ(marcher.FinalTarget.Get(), &car);
    EXPECT_EQ(marcher.FollowTarget.Get(), &car);
    EXPECT_EQ(marcher.CurTarget.Get(), &other);
    EXPECT_EQ(asleep.CurTarget.Get(), &driver) << "a switched-off agent is left alone";
    EXPECT_EQ(stranger.CurTarget.Id(), driver.Id());

    // Woken again, it is turned with the others; and back when the driver gets out.
    asleep.gameObject().SetActive(true);
    QAIBase::RetargetAll(scene(), driver, car);
    EXPECT_EQ(asleep.CurTarget.Get(), &car);
    QAIBase::RetargetAll(scene(), car, driver);
    for (QAIBase* a : {&chaser, &asleep}) EXPECT_EQ(a->CurTarget.Get(), &driver);
    EXPECT_EQ(marcher.FinalTarget.Get(), &driver);
    EXPECT_EQ(marcher.CurTarget.Get(), &other);
}

TEST_F(Agent, FootstepsPlayOneOfTheCreaturesClips) {
    // Two short generated tones in a bank of their own are enough to tell the clips apart, without
    // relying on the sound files of the content.
    auto bank = std::make_shared<SoundBank>();
    bank->Load(JsonNode(nlohmann::json::parse(R"({
        "clips": { "stepA": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 200 } ] },
                   "stepB": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 300 } ] } },
        "groups": {} })"),
                        "steps.json"));
    GameObject& go = Create("Wolf");
    auto& steps = go.AddComponent<Quarn::Footstep::FootstepAI>();
    steps.FootstepAudioSource = &go.AddComponent<AudioSource>();
    steps.QPlayFootsteps();
    EXPECT_TRUE(backend->Plays().empty()) << "no clips, no sound";
    steps.Footsteps = {bank->FindClip("stepA"), bank->FindClip("stepB")};
    Step();
    // The scripted draw is the index of the clip, so 1 must play stepB, the second in the list.
    Random::Script({1});
    // The step is requested by method name through the object, and the result must confirm that a
    // component answered.
    EXPECT_TRUE(go.SendMessage("QPlayFootsteps"));
    ASSERT_EQ(backend->Plays().size(), 1u);
    EXPECT_EQ(backend->Plays()[0].voice.clip, steps.Footsteps[1]);
}

class Creatures : public AiFixture {};
using Quarn::Ai::LoadCreatures;

TEST_F(Creatures, EveryCreatureOfTheContentBuilds) {
    // A string names a folder whose creature files are all loaded; other tests here pass an array
    // of single files instead.
    LoadCreatures(scene(), JsonNode(nlohmann::json("creatures"), "level.json", "$.creatures"));
    const char* names[] = {"Raptor", "Tyrannosaurus", "Dilophosaurus", "Bandit", "Wolf", "Mercenary"};
    std::set<Quarn::Ai::AICharacterType> kinds;
    std::set<float> thinkTimes;
    for (const char* name : names) {
        const Template* t = scene().Templates().Find(name);
        ASSERT_TRUE(t) << name;
        GameObject& go = Instantiate(scene(), *t, {0, 0, 0}, Quaternion::Identity());
        auto* ai = go.GetComponent<QAIBase>();
        ASSERT_TRUE(ai) << name;
        EXPECT_FALSE(ai->AIname.empty());
        EXPECT_FALSE(ai->attackTypes.empty());
        EXPECT_TRUE(ai->collider && ai->navMeshAgent && ai->animator && ai->behaviorTree) << name;
        EXPECT_TRUE(go.GetComponent<Quarn::Loots::AiLoot>()) << name;
        // FindState gives a negative number for a state that does not exist, so 0 or more means
        // the creature can play its attack.
        EXPECT_GE(ai->animator->controller()->layers()[0].FindState("NormalAttack"), 0);
        kinds.insert(ai->aICharacterType);
        const float think = std::get<float>(ai->behaviorTree->GetVariable("ThinkTime")->value);
        EXPECT_GE(think, 0.2f);
        EXPECT_LE(think, 0.3f);
        // The set keeps distinct values only, so more than one entry proves that the pause is
        // drawn for each creature and not shared by them all.
        thinkTimes.insert(think);
    }
    EXPECT_GT(thinkTimes.size(), 1u) << "creatures built together pause for different lengths";
    EXPECT_EQ(kinds.size(), 3u) << "dinosaurs, humans and animals";
    Step();
    QAIBase* merc = nullptr;
    for (QAIBase* ai : scene().FindObjectsOfType<QAIBase>())
        if (ai->gameObject().name() == "Mercenary") merc = ai;
    ASSERT_TRUE(merc);
    EXPECT_EQ(merc->aIMission, AIMission::Follow);
    EXPECT_EQ(merc->gameObject().layer(), Layers::NameToLayer("Companion"));
}

// A harder game's strength: the enemies strike harder, and harder still on the armour of the vehicle the
// player drives; companions keep their own strikes.
TEST_F(Creatures, AHarderGameStrikesAVehiclesArmourHarderStill) {
    // Going by the damage checked below, the second number doubles the strikes of enemies and the
    // third multiplies them again on a vehicle: 2 times 3 makes six times on the armour.
    LoadCreatures(scene(), JsonNode(nlohmann::json::array({"creatures/raptor.json", "creatures/mercenary.json"}), "test"),
                  {1, 2, 3});
    auto& player = MakePlayer({1, 0, 0});
    GameObject& vehicle = Create("Vehicle");
    vehicle.transform().SetPosition({-1, 0, 0});
    vehicle.AddComponent<CharacterController>();
    auto& armour = vehicle.AddComponent<Quarn::Ai::Destructible>();
    armour.CurHealth = armour.MaxHealth = 1000;
    auto* raptor = Instantiate(scene(), *scene().Templates().Find("Raptor"), {0, 0, 0}, Quaternion::Identity())
                       .GetComponent<QAIBase>();
    auto* merc = Instantiate(scene(), *scene().Templates().Find("Mercenary"), {0, 0, 5}, Quaternion::Identity())
                     .GetComponent<QAIBase>();
    Step();
    EXPECT_EQ(merc->VehicleDamageScale, 1);
    EXPECT_EQ(merc->attackTypes[0].DamageRange, (Vector2{15, 22})) << "a companion is not scaled";
    // The raptor's own strikes roll 6-9 or 10-14: twice that on the player, six times on the armour.
    for (int i = 0; i < 8; ++i) {
        // Both healths are refilled in each round: eight strikes of up to 29 would kill the
        // player, and the time that runs between rounds could change either value. No step passes
        // between refill and reading, so the difference is this strike alone.
        player.CurHealth = 100;
        armour.CurHealth = 1000;
        raptor->CurTarget = &player.gameObject();
        raptor->Attack(nullptr);
        raptor->AttackAnimationEvent();
        const float onPlayer = 100 - player.CurHealth;
        raptor->CurTarget = &vehicle;
        raptor->Attack(nullptr);
        raptor->AttackAnimationEvent();
        const float onArmour = 1000 - armour.CurHealth;
        EXPECT_GE(onPlayer, 12);
        EXPECT_LE(onPlayer, 29);
        // The bounds for the armour are those for the player times three: 12 becomes 36 and 29
        // becomes 87.
        EXPECT_GE(onArmour, 36);
        EXPECT_LE(onArmour, 87);
        RunFor(1.5f); // past the attack's cool-down
    }
}

TEST_F(Creatures, LevelTemplatesCanBeCreatures) {
    // The JSON library turns a list of pairs that each begin with a string into an object, so this
    // is an object with the single key Rex. That key must become the template's name, while the
    // displayed name still comes from the creature file.
    const nlohmann::json templates = {
        {"Rex", {{"kind", "creature"}, {"file", "creatures/tyrannosaurus.json"}}}};
    Quarn::Level::LoadTemplates(scene(), JsonNode(templates, "level.json", "$.templates"));
    const Template* rex = scene().Templates().Find("Rex");
    ASSERT_TRUE(rex);
    GameObject& go = Instantiate(scene(), *rex, {0, 0, 0}, Quaternion::Identity());
    EXPECT_EQ(go.name(), "Rex");
    ASSERT_TRUE(go.GetComponent<QAIBase>());
    EXPECT_EQ(go.GetComponent<QAIBase>()->AIname, "霸王龙");
}

// Each case copies a good raptor description, spoils one thing in it, and loads it from a
// temporary content folder. The load must throw a ContentError that names both the file and the
// faulty place.
TEST_F(Creatures, BadDescriptionsNameTheFileAndPlace) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "holdout_ai_creatures";
    // Clears away whatever an interrupted earlier run left behind, since copying onto existing
    // files would fail.
    fs::remove_all(dir);
    fs::create_directories(dir / "bad");
    fs::copy(fs::path(HOLDOUT_CONTENT_DIR) / "anim", dir / "anim");
    fs::copy(fs::path(HOLDOUT_CONTENT_DIR) / "bt", dir / "bt");
    // The copy below creates only the last folder of its target path, so the parent has to exist
    // first.
    fs::create_directories(dir / "creatures");
    fs::copy(fs::path(HOLDOUT_CONTENT_DIR) / "creatures" / "ui", dir / "creatures" / "ui");
    nlohmann::json raptor =
        nlohmann::json::parse(std::ifstream(fs::path(HOLDOUT_CONTENT_DIR) / "creatures/raptor.json"));
    // The expected text is a part of the error message: usually the JSON path of the bad value, or
    // else the name of the state or event at fault.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown member", [](nlohmann::json& j) { j["Speeed"] = 3; }, "$.Speeed"},
        {"empty attack table", [](nlohmann::json& j) { j["attackTypes"] = nlohmann::json::array(); },
         "$.attackTypes"},
        {"upside-down damage",
         [](nlohmann::json& j) {
             // The lower bound is above the upper one. Neither number is wrong alone, so the error
             // points at the whole range, whereas the 3e9 further down, too big for a 32-bit int,
             // is reported at its own element.
             j["attackTypes"][0]["DamageRange"] = {9, 3};
         },
         "$.attackTypes[0].DamageRange"},
        {"unknown kind", [](nlohmann::json& j) { j["aICharacterType"] = "Dragon"; }, "$.aICharacterType"},
        {"no attack state", [](nlohmann::json& j) { j["animator"] = "anim/still.json"; }, "NormalAttack"},
        {"attack without a strike", [](nlohmann::json& j) { j["animator"] = "anim/toothless.json"; },
         "AttackAnimationEvent"},
        {"negative health", [](nlohmann::json& j) { j["MaxHealth"] = -5; }, "$.MaxHealth"},
        // Values that would load and quietly break the fights.
        {"no cooldown", [](nlohmann::json& j) { j["attackTypes"][0]["AttackCd"] = 0; }, "$.attackTypes[0].AttackCd"},
        {"never chosen", [](nlohmann::json& j) { j["attackTypes"][0]["AttackWeight"] = 0; },
         "$.attackTypes[0].AttackWeight"},
        {"damage past an int", [](nlohmann::json& j) { j["attackTypes"][0]["DamageRange"] = {1, 3e9}; },
         "$.attackTypes[0].DamageRange[1]"},
        {"standing still", [](nlohmann::json& j) { j["RunSpeed"] = 0; }, "$.RunSpeed"},
        {"walking backwards", [](nlohmann::json& j) { j["WalkSpeed"] = -1; }, "$.WalkSpeed"},
        {"blind", [](nlohmann::json& j) { j["DetectionRadius"] = 0; }, "$.DetectionRadius"},
        {"inside-out part", [](nlohmann::json& j) { j["model"][0]["scale"] = {1, -1, 1}; }, "$.model[0].scale[1]"},
        // Own step clips and the step events that play them go together, and the clips must exist.
        {"step events without clips", [](nlohmann::json& j) { j.erase("footsteps"); }, "QPlayFootsteps"},
        {"clips without step events", [](nlohmann::json& j) { j["animator"] = "anim/agent.json"; },
         "$.footsteps"},
        {"no step clips", [](nlohmann::json& j) { j["footsteps"]["clips"] = nlohmann::json::array(); },
         "$.footsteps.clips"},
        {"unknown step clip", [](nlohmann::json& j) { j["footsteps"]["clips"][1] = "raptor_step_9"; },
         "$.footsteps.clips[1]"},
    };
    // The first animator has no NormalAttack state at all, and the second has the state but no
    // event in it, so each triggers a different check.
    std::ofstream(dir / "anim" / "still.json")
        << R"({"parameters": {}, "layers": [{"name": "Base", "states": [{"name": "Idle", "length": 1}]}]})";
    std::ofstream(dir / "anim" / "toothless.json")
        << R"({"parameters": {}, "layers": [{"name": "Base", "states": [{"name": "NormalAttack", "length": 1}]}]})";
    // The content root is shared by the whole program. It is moved only after the good raptor was
    // read, and it is put back at the end so that later tests find the real content.
    Content::SetRoot(dir);
    for (const Case& c : cases) {
        nlohmann::json spoilt = raptor;
        c.spoil(spoilt);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadCreatures opens it.
        std::ofstream(dir / "bad" / "raptor.json") << spoilt.dump();
        try {
            LoadCreatures(scene(), JsonNode(nlohmann::json("bad"), "level.json"));
            // Reached only when the load did not throw, which means that the spoilt description
            // was accepted.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("raptor.json"), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    try {
        // There is no creature file to blame here, so the error has to point at the entry of the
        // level that names the folder.
        LoadCreatures(scene(), JsonNode(nlohmann::json("nowhere"), "level.json", "$.creatures"));
        ADD_FAILURE() << "a missing folder loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("$.creatures"), std::string::npos) << e.what();
    }
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    fs::remove_all(dir);
}

} // namespace
