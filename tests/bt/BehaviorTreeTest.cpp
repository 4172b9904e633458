/*
 * Tests a behaviour tree by running it and comparing what its tasks did and returned. Trees are
 * written as JSON, loaded through a registry that also knows the test tasks defined here, and
 * attached to a new scene object. The test then ticks the tree directly, or lets scene frames tick
 * it. Scripted leaves append their hook calls to a journal reached through one global pointer,
 * which the fixture sets and clears, so tests can compare the exact order of calls. The last test
 * needs no scene and checks only the messages of failed loads.
 */
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/MovementTasks.h"
#include "engine/core/Time.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>

using namespace engine;
using namespace engine::bt;

namespace {

// Parsed documents stay in a static list until the program ends, so a JsonNode that refers to its
// JSON remains valid after this returns. Each one has its own allocation because growth of the
// vector would otherwise move the earlier documents.
JsonNode Doc(const std::string& text, std::string file = "bt/test.json") {
    static std::vector<std::unique_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_unique<nlohmann::json>(nlohmann::json::parse(text)));
    return JsonNode(*keep.back(), std::move(file));
}

// Null except while a TreeTest exists; Note then drops its entry, so tasks can run or be destroyed
// outside the fixture.
std::vector<std::string>* g_journal = nullptr;
void Note(std::string entry) {
    if (g_journal) g_journal->push_back(std::move(entry));
}

// A leaf that returns the results its "script" lists, one per tick (the last one repeats), and
// journals its hooks as "<name> start", "<name> end", "<name> reset", "<name> awake".
class Scripted final : public Task {
public:
    std::string script;
    SharedFloat seen;

    void Bind(TaskBinder& b) override {
        b.Field("script", script);
        b.Field("seen", seen);
    }
    void OnAwake() override { Note(name() + " awake"); }
    void OnStart() override {
        // Rewinding here makes a restarted leaf play its script from the first letter. A leaf that
        // is merely resumed gets no OnStart and keeps its position.
        Note(name() + " start");
        at_ = 0;
    }
    TaskStatus OnUpdate() override {
        // With "rrs" the ticks give r, r, s, and any later tick gives s again because the index is
        // capped at the last letter. The empty case must be tested first, since size() - 1 would
        // wrap around; such a leaf succeeds at once.
        char c = script.empty() ? 's' : script[std::min(at_++, script.size() - 1)];
        Note(name() + " " + c);
        // Any letter other than s or f counts as Running.
        return c == 's' ? TaskStatus::Success : c == 'f' ? TaskStatus::Failure : TaskStatus::Running;
    }
    void OnEnd() override { Note(name() + " end"); }
    void OnReset() override { Note(name() + " reset"); }

private:
    size_t at_ = 0;
};

// Writes its value into a shared float on every tick.
class Writer final : public Task {
public:
    SharedFloat out;
    float value = 0;
    void Bind(TaskBinder& b) override {
        b.Field("out", out);
        b.Field("value", value);
    }
    TaskStatus OnUpdate() override {
        out.SetValue(value);
        return TaskStatus::Success;
    }
};

// Stands in for a real mover: it records what a task asks of it, and the test sets remaining and
// pending by hand to play the part of the path. Nothing moves by itself.
class FakeMover final : public Component, public IMover {
public:
    std::deque<Vector3> destinations;
    float remaining = 10;
    bool pending = false;
    // Starts stopped and without rotation, so a test can tell that Seek turned both around.
    bool stopped = true;
    bool rotation = false;
    int resets = 0;
    float speed = 0, angular = 0;

    // Accepts any target and keeps the whole history, which lets a test check both the latest
    // destination and how many were sent.
    bool SetDestination(Vector3 target) override {
        destinations.push_back(target);
        return true;
    }
    float remainingDistance() const override { return remaining; }
    bool pathPending() const override { return pending; }
    void ResetPath() override { ++resets; }
    Vector3 velocity() const override { return {}; }
    void SetSpeed(float s) override { speed = s; }
    void SetAngularSpeed(float a) override { angular = a; }
    void SetUpdateRotation(bool on) override { rotation = on; }
    void SetStopped(bool s) override { stopped = s; }
};

// Tasks laid out unlike the others in a tree's block: one whose fields want 64-byte alignment, and a
// composite whose Task part is its second base (not at the object's start). Both count their lives.
int g_tasksAlive = 0;
struct alignas(64) Aligned final : public Task {
    Aligned() { ++g_tasksAlive; }
    ~Aligned() override { --g_tasksAlive; }
    TaskStatus OnUpdate() override {
        // Journals whether this object really landed on a 64-byte boundary, which depends on how
        // the tree places it in its block.
        Note(std::string("aligned ") + (reinterpret_cast<uintptr_t>(this) % 64 == 0 ? "ok" : "off"));
        return TaskStatus::Success;
    }
    double wide[3] = {};
};
// Being polymorphic and holding data, this base takes up the front of SecondBase and pushes the
// Composite part to a later address. A Task pointer to such an object therefore differs from the
// pointer to the whole object.
struct Padding {
    virtual ~Padding() = default;
    char bytes[24] = {};
};
struct SecondBase final : public Padding, public Composite {
    SecondBase() { ++g_tasksAlive; }
    ~SecondBase() override { --g_tasksAlive; }
    TaskStatus OnUpdate() override {
        // Runs the children in order within one tick and leaves at the first failure, so "done" is
        // journalled after the children's own entries. With no children it succeeds.
        for (size_t i = 0; i < ChildCount(); ++i)
            if (RunChild(i) == TaskStatus::Failure) return TaskStatus::Failure;
        Note(name() + " done");
        return TaskStatus::Success;
    }
};

// Adds only the test tasks. The trees below also name types such as Sequence, Wait and Seek, which
// the registry has to provide itself.
TaskRegistry TestRegistry() {
    TaskRegistry r;
    r.Register<Scripted>("Scripted");
    r.Register<Writer>("Writer");
    r.Register<Aligned>("Aligned");
    r.Register<SecondBase>("SecondBase");
    return r;
}

class TreeTest : public testing_support::SceneFixture {
protected:
    TreeTest() { g_journal = &journal; }
    // The destructor body runs before the members and the base fixture are destroyed, so tasks
    // that end during scene teardown cannot write into a dead journal.
    ~TreeTest() override { g_journal = nullptr; }

    // Creates a new agent on every call and points object at it; trees from earlier calls stay on
    // their own agents in the same scene. A component added through object therefore lands beside
    // the latest tree.
    BehaviorTree& Make(const std::string& rootJson, const std::string& variables = "{}") {
        auto asset = BehaviorTreeAsset::Load(
            Doc(R"({ "variables": )" + variables + R"(, "root": )" + rootJson + "}"), registry);
        object = &Create("Agent");
        return object->AddComponent<BehaviorTree>(asset);
    }
    // Hands over the entries so far and leaves the journal empty, so the next Take shows only what
    // happened in between.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    TaskRegistry registry = TestRegistry();
    std::vector<std::string> journal;
    GameObject* object = nullptr;
};

// Name and script go into the JSON unescaped, so they must not contain quotes or backslashes.
std::string Leaf(const std::string& name, const std::string& script) {
    return R"({ "type": "Scripted", "name": ")" + name + R"(", "script": ")" + script + R"(" })";
}
// Children are complete JSON objects, so calls can nest. The comma goes before all but the first,
// and an empty list gives an empty array.
std::string Node(const std::string& type, std::initializer_list<std::string> children) {
    std::string out = R"({ "type": ")" + type + R"(", "children": [ )";
    bool first = true;
    for (const std::string& c : children) {
        out += (first ? "" : ", ") + c;
        first = false;
    }
    return out + " ] }";
}

using J = std::vector<std::string>;

} // namespace

TEST_F(TreeTest, CompositesGiveTheirResults) {
    struct Case {
        std::string tree;
        TaskStatus result;
    } cases[] = {
        {Node("Sequence", {Leaf("a", "s"), Leaf("b", "s")}), TaskStatus::Success},
        {Node("Sequence", {Leaf("a", "s"), Leaf("b", "f"), Leaf("c", "s")}), TaskStatus::Failure},
        {Node("Selector", {Leaf("a", "f"), Leaf("b", "s")}), TaskStatus::Success},
        {Node("Selector", {Leaf("a", "f"), Leaf("b", "f")}), TaskStatus::Failure},
        {Node("Inverter", {Leaf("a", "s")}), TaskStatus::Failure},
        {Node("Inverter", {Leaf("a", "f")}), TaskStatus::Success},
        {Node("Inverter", {Leaf("a", "r")}), TaskStatus::Running},
        {Node("Parallel", {Leaf("a", "s"), Leaf("b", "r")}), TaskStatus::Running},
        {Node("Parallel", {Leaf("a", "r"), Leaf("b", "f")}), TaskStatus::Failure},
    };
    // One tick decides each case. In the last Parallel case the failure of b outweighs a, which is
    // still running.
    for (const Case& c : cases) {
        BehaviorTree& tree = Make(c.tree);
        tree.Tick();
        EXPECT_EQ(tree.ExecutionStatus(), c.result) << c.tree;
    }
}

TEST_F(TreeTest, SequenceStopsAtFailureAndSelectorAtSuccess) {
    Make(Node("Selector", {Node("Sequence", {Leaf("a", "s"), Leaf("b", "f"), Leaf("c", "s")}), Leaf("d", "s"),
                           Leaf("e", "s")}))
        .Tick();
    // The awake entries come first, in tree order, and include c and e, which never start. Then b
    // fails the Sequence before c, the Selector moves on to d, and its success leaves e untouched.
    EXPECT_EQ(Take(), (J{"a awake", "b awake", "c awake", "d awake", "e awake", "a start", "a s", "a end",
                         "b start", "b f", "b end", "d start", "d s", "d end"}));
}

TEST_F(TreeTest, RunningTaskResumesWithoutRestarting) {
    BehaviorTree& tree = Make(Node("Sequence", {Leaf("a", "s"), Leaf("b", "rrs"), Leaf("c", "s")}));
    tree.Tick();
    Take();
    tree.Tick();
    // a has already succeeded and is not run again, and b goes on without a second start. The
    // third tick reaches the s in "rrs", and c starts within that same tick.
    EXPECT_EQ(Take(), (J{"b r"}));
    tree.Tick();
    EXPECT_EQ(Take(), (J{"b s", "b end", "c start", "c s", "c end"}));
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Success);
}

TEST_F(TreeTest, CompletedTreeStopsUnlessItRestarts) {
    BehaviorTree& once = Make(Leaf("a", "s"));
    once.Tick();
    // The second tick must add nothing to the journal, as the tree is complete.
    once.Tick();
    EXPECT_TRUE(once.IsComplete());
    EXPECT_EQ(Take(), (J{"a awake", "a start", "a s", "a end"}));

    BehaviorTree& again = Make(Leaf("b", "f"));
    again.restartWhenComplete = true;
    // The first tree is still in the scene and gets these frames too, but it is complete and stays
    // silent. The second runs once per frame, and its task is awakened only once.
    Step(3); // ticked by the component's Update
    EXPECT_EQ(Take(), (J{"b awake", "b start", "b f", "b end", "b start", "b f", "b end", "b start", "b f",
                         "b end"}));
}

TEST_F(TreeTest, ParallelAbortsTheOthersWhenOneFails) {
    BehaviorTree& tree = Make(Node("Parallel", {Leaf("a", "r"), Leaf("b", "rf")}));
    tree.Tick();
    Take();
    tree.Tick();
    // a has its turn first and still reports running; then b fails, and a is ended although its
    // script had not finished.
    EXPECT_EQ(Take(), (J{"a r", "b f", "b end", "a end"}));
    // The list runs parent first, so index 0 is the Parallel and 1 is a. An aborted task goes back
    // to Inactive instead of keeping Running.
    EXPECT_EQ(tree.tasks()[1]->status(), TaskStatus::Inactive);
}

TEST_F(TreeTest, RepeaterRunsItsChildOncePerTick) {
    BehaviorTree& counted =
        Make(R"({ "type": "Repeater", "count": 3, "children": [ )" + Leaf("a", "s") + "] }");
    counted.Tick();
    counted.Tick();
    EXPECT_EQ(counted.ExecutionStatus(), TaskStatus::Running);
    counted.Tick();
    EXPECT_EQ(counted.ExecutionStatus(), TaskStatus::Success);
    BehaviorTree& untilFail =
        Make(R"({ "type": "Repeater", "endOnFailure": true, "children": [ )" + Leaf("b", "ssf") + "] }");
    untilFail.Tick();
    // No count is given, and the child's first result is a success, so the repeater carries on.
    EXPECT_EQ(untilFail.ExecutionStatus(), TaskStatus::Running);
}

TEST_F(TreeTest, WaitCountsGameTime) {
    BehaviorTree& tree = Make(R"({ "type": "Wait", "duration": 0.5 })");
    // Twenty frames fall short of half a second. The sixty at time scale 0 must add nothing, or
    // the wait would end there; twelve more at normal scale complete it.
    Step(20);
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Running);
    Time::SetTimeScale(0);
    Step(60);
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Running);
    // The time scale is static state, so it has to be restored for the wait to finish.
    Time::SetTimeScale(1);
    Step(12);
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Success);
}

TEST_F(TreeTest, DisablingAbortsAndEnablingStartsFromTheRoot) {
    BehaviorTree& tree = Make(Node("Sequence", {Leaf("a", "s"), Leaf("b", "r")}));
    Step();
    Take();
    tree.SetEnabled(false);
    // The abort happens inside SetEnabled, before any frame runs. Only b gets an end, because a
    // had already ended when it succeeded.
    EXPECT_EQ(Take(), (J{"b end"}));
    Step(3);
    EXPECT_TRUE(Take().empty());
    tree.SetEnabled(true);
    Step();
    // No awake entries this time: enabling starts the run over but does not awaken the tasks
    // again.
    EXPECT_EQ(Take(), (J{"a start", "a s", "a end", "b start", "b r"}));
}

TEST_F(TreeTest, TasksOfAnyLayoutShareTheTreesBlock) {
    const std::string root =
        R"({ "type": "SecondBase", "name": "outer", "children": [ )" + Leaf("a", "s") +
        R"(, { "type": "Aligned" }, { "type": "SecondBase", "name": "inner", "children": [
                                   { "type": "Aligned" }, )" +
        Leaf("b", "s") + " ] } ] }";
    BehaviorTree& tree = Make(root);
    // Two SecondBase and two Aligned; the Scripted leaves a and b are not counted. All four exist
    // before the first tick.
    EXPECT_EQ(g_tasksAlive, 4);
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Success);
    // The first "aligned ok" is the direct child of outer, the second belongs to inner.
    EXPECT_EQ(Take(), (J{"a awake", "b awake", "a start", "a s", "a end", "aligned ok", "aligned ok",
                         "b start", "b s", "b end", "inner done", "outer done"}));
    // Reads the name through a Task pointer to an object whose Task part is not at its start, so a
    // pointer taken without that offset would show up here.
    EXPECT_EQ(tree.tasks()[0]->name(), "outer");

    // A new asset replaces the tasks; removing the tree ends them all.
    tree.SetAsset(BehaviorTreeAsset::Load(Doc(R"({ "root": { "type": "Aligned" } })"), registry));
    EXPECT_EQ(g_tasksAlive, 1);
    // The tree had completed with its old asset, yet it runs again, so SetAsset also has to clear
    // the finished state.
    tree.Tick();
    EXPECT_EQ(Take(), (J{"aligned ok"}));
    scene().Destroy(tree);
    // The count is checked after a frame, so destruction may be put off until then.
    Step();
    EXPECT_EQ(g_tasksAlive, 0);
}

TEST_F(TreeTest, ResetTasksAbortsThenResetsEveryTask) {
    BehaviorTree& tree = Make(Node("Sequence", {Leaf("a", "r")}));
    tree.Tick();
    Take();
    tree.ResetTasks();
    EXPECT_EQ(Take(), (J{"a end", "a reset"}));
}

TEST_F(TreeTest, SharedVariablesAreReadWrittenAndTypeChecked) {
    BehaviorTree& tree =
        Make(Node("Sequence", {R"({ "type": "Writer", "out": { "var": "Speed" }, "value": 3 })",
                               R"({ "type": "Scripted", "seen": { "var": "Speed" } })",
                               R"({ "type": "Scripted", "seen": 9 })"}),
             R"({ "Speed": { "type": "float", "value": 1 }, "Self": "gameobject" })");
    // Index 0 is the Sequence and 1 the Writer, so the two Scripted leaves are 2 and 3. The casts
    // are unchecked and depend on this order.
    auto* reader = static_cast<Scripted*>(tree.tasks()[2]);
    auto* literal = static_cast<Scripted*>(tree.tasks()[3]);
    EXPECT_FLOAT_EQ(reader->seen.Value(), 1.0f);
    EXPECT_TRUE(tree.SetVariableValue("Speed", 2.5f));
    // The field follows the variable instead of copying it at load: it reads 1, then 2.5 with no
    // tick in between, then the 3 that Writer stores.
    EXPECT_FLOAT_EQ(reader->seen.Value(), 2.5f);
    tree.Tick();
    EXPECT_FLOAT_EQ(reader->seen.Value(), 3.0f);
    EXPECT_FLOAT_EQ(std::get<float>(tree.GetVariable("Speed")->value), 3.0f);
    // A literal belongs to its field alone, so writes to Speed leave it at 9.
    EXPECT_FLOAT_EQ(literal->seen.Value(), 9.0f);

    EXPECT_FALSE(tree.SetVariableValue("Speed", 4)); // an int into a float
    EXPECT_EQ(log.Count("Behaviour tree on \"Agent\": variable \"Speed\" is a float, not a int"), 1u);
    EXPECT_TRUE(tree.SetVariableValue("Self", object));
    EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Self")->value).Get(), object);
    EXPECT_TRUE(tree.SetVariableValue("Extra", Vector3{1, 2, 3})); // undeclared names are added
    EXPECT_EQ(std::get<Vector3>(tree.GetVariable("Extra")->value), (Vector3{1, 2, 3}));

    // Each tree has its own variables.
    BehaviorTree& other =
        Make(R"({ "type": "Scripted", "seen": { "var": "Speed" } })", R"({ "Speed": "float" })");
    // Declared by type alone, the variable starts at 0, whatever the first tree's Speed holds.
    EXPECT_FLOAT_EQ(static_cast<Scripted*>(other.tasks()[0])->seen.Value(), 0.0f);
}

TEST_F(TreeTest, ARememberedPlaceWritesTheNamedVariableEvenWhenStale) {
    BehaviorTree& tree = Make(R"({ "type": "Scripted", "seen": { "var": "Speed" } })",
                              R"({ "Speed": "float", "Target": "gameobject", "Other": "gameobject" })");
    GameObject& first = Create("First");
    GameObject& second = Create("Second");
    struct Case {
        const char* what;
        int place;
    };
    // Unset, out of range either way, and pointing at another variable of the same type.
    const Case cases[] = {{"unset", -1}, {"past the end", 99}, {"negative", -7}, {"another name", 2}};
    for (const Case& c : cases) {
        // A copy, because the cases are const and the call is given a place it can update.
        int place = c.place;
        // From the second round on, Target still holds second from the round before, so writing
        // first and then second changes the value both times and neither check can pass on an old
        // value.
        EXPECT_TRUE(tree.SetVariableValue("Target", Ref<GameObject>(&first), place)) << c.what;
        EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Target")->value).Get(), &first) << c.what;
        // Other is never written, so a value here would mean the place was trusted over the name.
        EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Other")->value).Get(), nullptr) << c.what;
        // Once found, the place is used again.
        EXPECT_TRUE(tree.SetVariableValue("Target", Ref<GameObject>(&second), place)) << c.what;
        EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Target")->value).Get(), &second) << c.what;
        EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Other")->value).Get(), nullptr) << c.what;
    }
    // A place to a variable of another type is still refused by type, and names the variable.
    int place = 0;
    EXPECT_FALSE(tree.SetVariableValue("Speed", Ref<GameObject>(&first), place));
    EXPECT_EQ(log.Count("Behaviour tree on \"Agent\": variable \"Speed\" is a float, not a gameobject"), 1u);
    // A new name is added and its place remembered; the tree's other variables keep theirs.
    place = -1;
    EXPECT_TRUE(tree.SetVariableValue("Added", Ref<GameObject>(&first), place));
    EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Added")->value).Get(), &first);
    EXPECT_TRUE(tree.SetVariableValue("Added", Ref<GameObject>(&second), place));
    EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Added")->value).Get(), &second);
    // Adding a variable must leave the others intact: Target still has what the loop last stored.
    EXPECT_EQ(std::get<Ref<GameObject>>(tree.GetVariable("Target")->value).Get(), &second);
}

TEST_F(TreeTest, SeekMovesTheAgentUntilItArrives) {
    BehaviorTree& tree =
        Make(R"({ "type": "Seek", "targetPosition": [4, 0, 0], "speed": 3, "angularSpeed": 90,
                                   "arriveDistance": 0.5 })");
    // The mover is added after the tree but before its first tick, so Seek has to find it no
    // earlier than that.
    auto& mover = object->AddComponent<FakeMover>();
    mover.pending = true;
    // Zero is within the arrive distance of 0.5, so the task would succeed at once if it ignored
    // pending.
    mover.remaining = 0; // meaningless while the path is pending
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Running);
    EXPECT_FLOAT_EQ(mover.speed, 3.0f);
    EXPECT_FLOAT_EQ(mover.angular, 90.0f);
    EXPECT_TRUE(mover.rotation);
    EXPECT_FALSE(mover.stopped);
    EXPECT_EQ(mover.destinations.back(), (Vector3{4, 0, 0}));
    mover.pending = false;
    mover.remaining = 0.6f;
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Running);
    // The limit is inclusive: 0.6 keeps the agent going, exactly 0.5 is an arrival.
    mover.remaining = 0.5f;
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Success);
    EXPECT_TRUE(mover.stopped); // stopOnTaskEnd defaults on
    EXPECT_EQ(mover.resets, 1);
}

TEST_F(TreeTest, SeekFollowsAMovingTargetAndOnceLeavesTheAgentWalking) {
    BehaviorTree& tree = Make(R"({ "type": "Seek", "target": { "var": "T" } })", R"({ "T": "gameobject" })");
    auto& mover = object->AddComponent<FakeMover>();
    auto& target = Create("Target");
    tree.SetVariableValue("T", &target);
    tree.Tick();
    target.transform().SetPosition({0, 0, 7});
    tree.Tick();
    // The target moved between the two ticks, so Seek must read its position again while running
    // and send the new one.
    EXPECT_EQ(mover.destinations.back(), (Vector3{0, 0, 7}));

    BehaviorTree& once =
        Make(R"({ "type": "Seek", "targetPosition": [1, 0, 1], "once": true, "stopOnTaskEnd": false })");
    // object now means the second agent, so this mover belongs to the "once" tree.
    auto& walker = object->AddComponent<FakeMover>();
    once.Tick();
    // Succeeds on the first tick although the mover still reports 10 units left: with "once" the
    // task sends its destination and does not wait for arrival.
    EXPECT_EQ(once.ExecutionStatus(), TaskStatus::Success);
    EXPECT_FALSE(walker.stopped);
    EXPECT_EQ(walker.destinations.size(), 1u);
}

TEST_F(TreeTest, WithinDistanceMeasuresToTheTarget) {
    BehaviorTree& tree = Make(R"({ "type": "WithinDistance", "target": { "var": "T" }, "distance": 5 })",
                              R"({ "T": "gameobject" })");
    // A result completes the tree, so without this the later ticks would not measure again.
    tree.restartWhenComplete = true;
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Failure); // no target
    auto& target = Create("Target");
    tree.SetVariableValue("T", &target);
    // From an agent at the origin this is exactly 5 away, since 9 + 16 = 25, and the limit itself
    // counts as within. With z at 4.1 the distance is about 5.08 and the check fails.
    target.transform().SetPosition({3, 0, 4});
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Success);
    target.transform().SetPosition({3, 0, 4.1f});
    tree.Tick();
    EXPECT_EQ(tree.ExecutionStatus(), TaskStatus::Failure);
}

// Loading alone finds these mistakes, so no scene or agent is needed. Most of the expected texts
// carry the JSON path to the faulty member, such as $.root.children[0].duration for a field of a
// nested task.
TEST(TreeLoad, ErrorsNameTheFileAndPath) {
    TaskRegistry registry = TestRegistry();
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {R"({ "root": { "type": "Sequense", "children": [] } })",
         "bt/bad.json: $.root.type: no task type \"Sequense\""},
        {R"({ "root": { "type": "Scripted", "scrpit": "s" } })",
         "$.root.scrpit: the task Scripted has no field \"scrpit\""},
        {R"({ "root": { "type": "Scripted", "seen": "fast" } })", "$.root.seen: expected a number"},
        {R"({ "root": { "type": "Scripted", "seen": { "var": "Speed" } } })",
         "$.root.seen.var: no variable \"Speed\""},
        {R"({ "variables": { "Speed": "int" }, "root": { "type": "Scripted", "seen": { "var": "Speed" } } })",
         "$.root.seen.var: variable \"Speed\" is a int, this field takes a float"},
        {R"({ "root": { "type": "Inverter", "children": [] } })",
         "$.root: the task Inverter takes exactly one child, got 0"},
        {R"({ "root": { "type": "Sequence" } })",
         "$.root: the task Sequence takes at least one child, got 0"},
        {R"({ "root": { "type": "Wait", "children": [ { "type": "Wait" } ] } })",
         "the task Wait takes no children, got 1"},
        {R"({ "root": { "type": "Seek", "target": 3 } })", "$.root.target: a scene object cannot be written"},
        {R"({ "variables": { "X": "colour" }, "root": { "type": "Wait" } })",
         "$.variables.X: expected one of"},
        {R"({ "root": { "type": "Sequence", "children": [ { "type": "Wait", "duration": true } ] } })",
         "$.root.children[0].duration: expected a number"},
        {R"({ "tree": {} })", "$.tree: unknown member"},
    };
    for (const Case& c : cases) {
        // If Load throws nothing, this text stays, the search below fails and the output says so.
        std::string error = "no error";
        try {
            BehaviorTreeAsset::Load(Doc(c.text, "bt/bad.json"), registry);
        } catch (const ContentError& e) {
            error = e.what();
        }
        // A substring match, so a case may leave out the file name or the path; the first one
        // checks the file name as well.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}
