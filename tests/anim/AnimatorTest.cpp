/*
 * Drives an Animator through a two-layer controller kept as text and checks its states,
 * parameters, events and resets; separate load tests compare the loader's error messages. Messages
 * and state behaviour calls are written to one shared journal, so comparing it whole checks their
 * order across both kinds. The fixture points the global journal at its own vector before it
 * builds the object, and tests clear it when they care about later entries only. A condition set
 * between frames takes effect in the next Step.
 */
#include "engine/anim/Animator.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The static list keeps each parsed document until the process ends, so whatever a JsonNode refers
// to in it outlives the node. Holding them by unique_ptr keeps their addresses fixed when the list
// grows. The file name is just a label for error messages.
JsonNode Doc(const std::string& text, std::string file = "test.json") {
    static std::vector<std::unique_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_unique<nlohmann::json>(nlohmann::json::parse(text)));
    return JsonNode(*keep.back(), std::move(file));
}

// Records every message and state behaviour call on its object, in order.
std::vector<std::string>* g_journal = nullptr;

// Writes an int or string argument in brackets, as in "Step(7)" or "Strike(hit)", and the bare
// name for other arguments.
class Listener : public Component {
public:
    bool OnMessage(std::string_view name, const MessageArg& arg) override {
        // Refusing this one event, without a journal entry, lets tests see what the Animator does
        // when no component answers.
        if (name == "Unanswered") return false;
        std::string entry(name);
        if (auto* i = std::get_if<int>(&arg)) entry.append("(").append(std::to_string(*i)).append(")");
        if (auto* s = std::get_if<std::string>(&arg)) entry.append("(").append(*s).append(")");
        g_journal->push_back(entry);
        return true;
    }
};

class Recorder : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override {
        g_journal->push_back("enter " + *s.name);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override {
        g_journal->push_back("exit " + *s.name);
    }
};

// Changes the Animator from inside a callback, so tests can read from applyRootMotion whether
// enter and exit both ran.
class RootMotionOn : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& a, const AnimatorStateInfo&) override { a.applyRootMotion = true; }
    void OnStateExit(Animator& a, const AnimatorStateInfo&) override { a.applyRootMotion = false; }
};

// The loader checks behaviour and event names against the registry, so a name used in kController
// has to be listed here. "Unanswered" is registered to get past loading and is then refused by
// Listener at run time.
AnimatorRegistry TestRegistry() {
    AnimatorRegistry r;
    r.RegisterBehaviour<Recorder>("Recorder");
    r.RegisterBehaviour<RootMotionOn>("RootMotionOn");
    for (const char* e : {"Step", "Strike", "Unanswered"})
        r.RegisterEvent(e);
    return r;
}

// Event times of a state are fractions of its length: Walk lasts 0.5 s and its event at 0.5 falls
// 0.25 s in. Injured gives no weight and so starts at 0. Dead stands before Attack in anyState and
// has no transitions of its own.
const char* kController = R"({
  "parameters": { "Speed": { "type": "float" }, "Attack": { "type": "trigger" }, "Dead": { "type": "bool" },
                  "Mode": { "type": "int", "default": 2 } },
  "layers": [
    { "name": "Base", "default": "Idle",
      "states": [
        { "name": "Idle", "length": 1, "loop": true, "behaviours": [ "Recorder" ],
          "transitions": [ { "to": "Walk", "conditions": [ { "parameter": "Speed", "mode": "greater", "threshold": 0.5 } ] } ] },
        { "name": "Walk", "length": 0.5, "loop": true, "behaviours": [ "Recorder" ],
          "events": [ { "time": 0.5, "function": "Step", "int": 7 } ],
          "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Speed", "mode": "less", "threshold": 0.5 } ] } ] },
        { "name": "Attack", "length": 1, "behaviours": [ "Recorder", "RootMotionOn" ],
          "events": [ { "time": 0.5, "function": "Strike", "string": "hit" }, { "time": 0.6, "function": "Unanswered" } ],
          "transitions": [ { "to": "Idle", "exitTime": 1 } ] },
        { "name": "Dead", "length": 1 }
      ],
      "anyState": [
        { "to": "Dead", "conditions": [ { "parameter": "Dead", "mode": "if" } ] },
        { "to": "Attack", "conditions": [ { "parameter": "Attack", "mode": "if" } ] }
      ] },
    { "name": "Injured", "default": "Limp",
      "states": [ { "name": "Limp", "length": 1, "loop": true, "events": [ { "time": 0.1, "function": "Step", "int": 1 } ] } ] }
  ]
})";

class AnimatorTest : public testing_support::SceneFixture {
protected:
    AnimatorTest() {
        g_journal = &journal;
        registry = TestRegistry();
        // Loaded from memory; the path is the label that appears in the expected log lines.
        controller = AnimatorController::Load(Doc(kController, "anim/test.json"), registry);
        auto& go = Create("Dino");
        go.AddComponent<Listener>();
        animator = &go.AddComponent<Animator>(controller);
    }
    // The journal is destroyed with the fixture, so the global must not keep its address.
    ~AnimatorTest() override { g_journal = nullptr; }

    std::vector<std::string> journal;
    // Kept after loading so that a test can build a second controller against the same names.
    AnimatorRegistry registry;
    std::shared_ptr<const AnimatorController> controller;
    // Borrowed from the "Dino" object; tests do not delete it.
    Animator* animator = nullptr;
};

// Returns the whole message, with file, path and problem. A text that loads gives "no error",
// which matches no expected message and so fails the case.
std::string LoadError(const std::string& text, const AnimatorRegistry& registry) {
    try {
        AnimatorController::Load(Doc(text, "anim/bad.json"), registry);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST_F(AnimatorTest, StartsInDefaultStatesWithDefaultParameters) {
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_EQ(animator->GetCurrentStateName(1), "Limp");
    // There is no layer 5, and asking for one gives an empty name.
    EXPECT_EQ(animator->GetCurrentStateName(5), "");
    EXPECT_EQ(animator->GetInteger("Mode"), 2);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f); // non-base layers default to off
    Step();
    // Limp has no Recorder, so entering it leaves no entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle"}));
}

TEST_F(AnimatorTest, ConditionsMoveBetweenStatesAndTimeIsNormalised) {
    // Default frames are a sixtieth of a second, so 30 of them make 0.5 s.
    Step(30); // half a second of Idle, a 1 s state
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.5f, 1e-3f);
    animator->SetFloat("Speed", 1);
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Walk"));
    // The frame that takes a transition advances the old state first, so the new one still stands
    // at 0.
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 0.0f);
    Step(15); // a quarter second of a 0.5 s state
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    animator->SetFloat("Speed", 0);
    // This frame advances Walk to about 0.27 s, past its event at 0.25 s, before it tests the
    // transitions. That is why "Step(7)" comes before "exit Walk" in the journal.
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Walk", "Step(7)",
                                                 "exit Walk", "enter Idle"}));
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventEveryLoop) {
    animator->SetFloat("Speed", 1);
    Step();
    journal.clear();
    // The events fall at 0.25, 0.75, 1.25 and 1.75 s. The next would be at 2.25 s, well outside
    // the run.
    RunFor(1.99f); // four loops of the 0.5 s walk, the event at their middles
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Step(7)"), 4);
}

TEST_F(AnimatorTest, TriggerFiresOnceFromAnyStateAndExitTimeReturns) {
    animator->SetTrigger("Attack");
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Attack"));
    EXPECT_TRUE(animator->applyRootMotion);
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Attack")); // the trigger was used up
    // Attack lasts 1 s and leaves at exit time 1. Had the trigger stayed set, the any-state
    // transition would take Idle straight back to Attack.
    RunFor(1.0f);
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_FALSE(animator->applyRootMotion);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Strike(hit)"), 1);
    // The event at 0.6 passes once and Listener refuses it, which leaves one log line.
    EXPECT_EQ(log.Count("Animator on \"Dino\": no component answered the event \"Unanswered\""), 1u);
}

TEST_F(AnimatorTest, AnyStateDoesNotReenterItsOwnTarget) {
    animator->SetBool("Dead", true);
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Dead"));
    // The Dead parameter stays true, so its condition holds in each of these frames. A restart per
    // frame would keep the time near 0.
    RunFor(0.5f);
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.5f, 0.02f); // not restarted every frame
    // Dead's transition comes first and its condition still holds, but it leads to the current
    // state and is passed over, so Attack's turn comes.
    animator->SetTrigger("Attack");
    Step();
    // Only the transition into the current state is skipped; guarding the others is the controller's job.
    EXPECT_TRUE(animator->IsInState(0, "Attack"));
}

TEST_F(AnimatorTest, EventsOfALayerFireOnlyWhileItHasWeight) {
    RunFor(1.0f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Step(1)"), 0);
    animator->SetLayerWeight(1, 1);
    // Limp loops once a second, so a run of 1 s passes its event at 0.1 once, wherever in the loop
    // it begins.
    RunFor(1.0f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Step(1)"), 1);
    animator->SetLayerWeight(0, 0); // the base layer always shows
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
    Step();
    // Without this flag a deactivated Animator goes back to its defaults, as
    // DeactivatedObjectComesBackInItsDefaultState shows.
    animator->keepAnimatorStateOnDisable = true;
    animator->SetEnabled(false);
    // A parameter can be set while the Animator is disabled. The value waits, and the first frame
    // after enabling acts on it.
    animator->SetFloat("Speed", 1);
    Step(10);
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    animator->SetEnabled(true);
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Walk"));
}

TEST_F(AnimatorTest, DeactivatedObjectComesBackInItsDefaultState) {
    animator->SetBool("Dead", true);
    animator->SetLayerWeight(1, 1);
    Step();
    ASSERT_TRUE(animator->IsInState(0, "Dead"));
    animator->gameObject().SetActive(false);
    animator->gameObject().SetActive(true);
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_FALSE(animator->GetBool("Dead"));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    // The object is already back in Idle here, before a frame has run, but the behaviour's enter
    // call comes with the next Step. Clearing now proves that.
    journal.clear();
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle"}));
}

TEST_F(AnimatorTest, AdvancesAfterUpdateInTheSameFrame) {
    // Sits on another object made after the Animator, so creation order would not explain the
    // result. If the Animator advanced before Update, it would still see a Speed of 0 and stay in
    // Idle.
    struct Driver : Component {
        Animator* target;
        void Update() override { target->SetFloat("Speed", 2); }
    };
    // The target is set before the first Step, because Update uses it unchecked.
    Create("Driver").AddComponent<Driver>().target = animator;
    Step();
    EXPECT_TRUE(animator->IsInState(0, "Walk"));
}

TEST_F(AnimatorTest, UnknownParameterIsLoggedOnceAndIgnored) {
    animator->SetFloat("Sped", 1);
    animator->SetFloat("Sped", 2);
    animator->SetBool("Speed", true); // wrong type
    // Reading an unknown parameter gives 0 and adds no further log line: two writes and this read
    // still count as one.
    EXPECT_FLOAT_EQ(animator->GetFloat("Sped"), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(log.Count("Animator on \"Dino\" (anim/test.json): no parameter \"Sped\""), 1u);
    EXPECT_EQ(log.Count("Animator on \"Dino\" (anim/test.json): parameter of another type \"Speed\""), 1u);
}

TEST_F(AnimatorTest, PlayJumpsAndRebindStartsOver) {
    Step();
    // Play changes the state at once, without a Step, and returns false for a name it does not
    // find.
    EXPECT_TRUE(animator->Play("Attack"));
    EXPECT_TRUE(animator->IsInState(0, "Attack"));
    EXPECT_FALSE(animator->Play("Nope"));
    animator->SetInteger("Mode", 5);
    animator->Rebind();
    EXPECT_TRUE(animator->IsInState(0, "Idle"));
    EXPECT_EQ(animator->GetInteger("Mode"), 2);
}

TEST(AnimatorLoad, ErrorsNameTheFileAndPath) {
    AnimatorRegistry registry = TestRegistry();
    // Idle is always states[0], so the state passed in is states[1] in the expected paths. Extra
    // members go in front of "states" and must end in a comma.
    auto withState = [](const std::string& state, const std::string& extra = "") {
        return R"({ "parameters": { "Speed": { "type": "float" }, "Go": { "type": "trigger" } }, "layers": [ { "name": "Base", )" +
               extra + R"("states": [ { "name": "Idle", "length": 1 }, )" + state + " ] } ] }";
    };
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {withState(
             R"({ "name": "A", "length": 1, "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Sped", "mode": "greater", "threshold": 1 } ] } ] })"),
         "anim/bad.json: $.layers[0].states[1].transitions[0].conditions[0].parameter: no parameter "
         "\"Sped\""},
        {withState(R"({ "name": "A", "length": 1, "transitions": [ { "to": "Run", "exitTime": 1 } ] })"),
         "$.layers[0].states[1].transitions[0].to: no state \"Run\" in layer \"Base\""},
        {withState(R"({ "name": "A", "length": 1, "events": [ { "time": 0.5, "function": "Footstep" } ] })"),
         "$.layers[0].states[1].events[0].function: no component answers the event \"Footstep\""},
        {withState(R"({ "name": "A", "length": 1, "behaviours": [ "AimAnimation" ] })"),
         "$.layers[0].states[1].behaviours[0]: no state behaviour named \"AimAnimation\""},
        {withState(
             R"({ "name": "A", "length": 1, "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Go", "mode": "greater", "threshold": 1 } ] } ] })"),
         "conditions[0].mode: this mode does not apply to the parameter \"Go\""},
        {withState(R"({ "name": "Idle", "length": 1 })"),
         "$.layers[0].states[1].name: state \"Idle\" appears twice"},
        {withState(R"({ "name": "A", "length": 0 })"), "$.layers[0].states[1].length"},
        {withState(R"({ "name": "A", "length": 1 })", R"("default": "B", )"),
         "$.layers[0].default: no state \"B\""},
        {withState(R"({ "name": "A", "length": 1, "transitions": [ { "to": "Idle" } ] })"),
         "transitions[0]: a transition needs conditions or an exit time"},
        {withState(R"({ "name": "A", "length": 1, "events": [ { "time": 1.5, "function": "Step" } ] })"),
         "events[0].time"},
        {withState(R"({ "name": "A", "lenght": 1 })"), "$.layers[0].states[1].lenght: unknown member"},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.text, registry);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(AnimatorLoad, ContentControllersLoadAndABrokenCopyFails) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    // Loading needs the behaviour names to be known, not what they do, so the empty base class
    // stands in for each.
    AnimatorRegistry registry;
    for (const char* b : {"AimAnimation", "BeAttzck", "FireAnimationController", "InteractiveAnimation"})
        registry.RegisterBehaviour<StateMachineBehaviour>(b);
    for (const char* e :
         {"PlayFootstep", "PlayFootstepSound", "AttackAnimationEvent", "StartReloadAnimationEvent",
          "EndReloadAnimationEvent", "PlayMagOutSoundAnimationEvent", "PlayMagINSoundAnimationEvent",
          "PlayCockingSoundAnimationEvent", "StartInteractiveEvent", "EndStartInteractiveEvent",
          "DeathAnimationEvent"})
        registry.RegisterEvent(e);

    auto player = AnimatorController::LoadContent("anim/player.json", registry);
    ASSERT_GE(player->layers().size(), 2u);
    EXPECT_EQ(player->layers()[1].name, "Injured");
    auto agent = AnimatorController::LoadContent("anim/agent.json", registry);
    EXPECT_GE(agent->layers()[0].FindState("NormalAttack"), 0);

    // A copy of the parsed file, so the edit below leaves the content on disk alone.
    nlohmann::json broken = LoadJsonFile(Content::Root() / "anim/agent.json").raw();
    // Relies on the fourth state in agent.json having an event. If the states there are reordered,
    // these indices and the path in the expected message must change together.
    broken["layers"][0]["states"][3]["events"][0]["function"] = "AttackAnimationEvnt";
    try {
        AnimatorController::Load(JsonNode(broken, "anim/agent.json"), registry);
        FAIL() << "a misspelt event loaded";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(),
                     "anim/agent.json: $.layers[0].states[3].events[0].function: no component answers the "
                     "event \"AttackAnimationEvnt\"");
    }
}

TEST_F(AnimatorTest, HandlerThatRebindsEndsThePassSafely) {
    // Swaps the controller from inside an event handler, while the Animator is still going through
    // the events of the old state.
    struct Rebinder : Component {
        bool OnMessage(std::string_view name, const MessageArg&) override {
            if (name != "Strike") return false;
            GetComponent<Animator>()->SetController(next);
            return true;
        }
        std::shared_ptr<const AnimatorController> next;
    };
    auto& rebinder = animator->gameObject().AddComponent<Rebinder>();
    rebinder.next = AnimatorController::Load(
        Doc(R"({ "layers": [ { "name": "Only", "states": [ { "name": "Still", "length": 1 } ] } ] })"),
        registry);
    animator->SetTrigger("Attack");
    // Enters Attack at time 0, so the long frame that follows covers the whole state.
    Step();
    Step(1, 1.0f); // passes both events of Attack in one frame
    EXPECT_TRUE(animator->IsInState(0, "Still"));
    EXPECT_EQ(animator->layerCount(), 1);
    // "Unanswered" at 0.6 comes after "Strike" at 0.5 in the same frame. No log line means the
    // rest of the old state's events were dropped after the swap.
    EXPECT_EQ(log.Count("Animator on \"Dino\": no component answered the event \"Unanswered\""), 0u);
}
