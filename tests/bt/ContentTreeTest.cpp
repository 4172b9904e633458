// The agent tree of content/bt names the game's task classes. These stand-ins declare the same fields
// so that the file's structure and bindings are checked here without the game.
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/NavMovementTask.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::bt;

namespace {

// Used as it is for the tasks whose one field is Self, and as a base for those with more. An
// override has to call WithSelf::Bind itself, or Self goes unbound.
struct WithSelf : Task {
    SharedGameObject Self;
    void Bind(TaskBinder& b) override { b.Field("Self", Self); }
};
struct CheckState final : WithSelf {
    // Sharing the struct's name is legal only while the struct declares no constructor; adding one
    // stops this compiling.
    int CheckState = 0;
    bool Reverse = false;
    void Bind(TaskBinder& b) override {
        WithSelf::Bind(b);
        b.Enum("CheckState", CheckState,
               {"Idle", "Attack", "AttackCD", "Doubt", "Find", "Seek", "Search", "Wander", "Dead"});
        b.Field("Reverse", Reverse);
    }
};
struct CheckMission final : WithSelf {
    int CheckMission = 0;
    SharedVector3 FinalPosition;
    SharedGameObject FinalTarget;
    bool Reverse = false;
    void Bind(TaskBinder& b) override {
        WithSelf::Bind(b);
        b.Enum("CheckMission", CheckMission,
               {"AttackToTarget", "TargetPosition", "AttackToPosition", "RandomWander", "Follow",
                "DefendPosition"});
        b.Field("FinalPosition", FinalPosition);
        b.Field("FinalTarget", FinalTarget);
        b.Field("Reverse", Reverse);
    }
};
struct Attack final : WithSelf {
    SharedGameObject Target;
    void Bind(TaskBinder& b) override {
        WithSelf::Bind(b);
        b.Field("Target", Target);
    }
};
// Derives from Task directly, so no Self is bound here.
struct HaveTarget final : Task {
    SharedGameObject Target;
    bool Reverse = false;
    void Bind(TaskBinder& b) override {
        b.Field("Target", Target);
        b.Field("Reverse", Reverse);
    }
};
struct SeekTask final : NavMovementTask {
    SharedGameObject Self;
    void Bind(TaskBinder& b) override {
        // The base call binds the movement fields; Self has to be added by hand because this task
        // does not come from WithSelf.
        NavMovementTask::Bind(b);
        b.Field("Self", Self);
    }
};

TaskRegistry GameTasks() {
    TaskRegistry r;
    r.Register<WithSelf>("QSeeTarget");
    r.Register<WithSelf>("QCanCombat");
    r.Register<WithSelf>("QCheckAiActive");
    r.Register<CheckState>("QCheckAiState");
    r.Register<CheckMission>("QCheckMission");
    r.Register<Attack>("QAttack");
    r.Register<HaveTarget>("QHaveTarget");
    r.Register<SeekTask>("QSeek");
    return r;
}

} // namespace

TEST(ContentTree, AgentTreeLoadsAndABrokenCopyFails) {
    // Has to come first: the tree is loaded, and later read again, by a path relative to this
    // root.
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    TaskRegistry registry = GameTasks();
    auto asset = BehaviorTreeAsset::LoadContent("bt/enemy.json", registry);
    // A lower bound, so the tree may grow freely but fails if it drops below 20 nodes.
    EXPECT_GE(asset->NodeCount(), 20u);

    // The variables the agent writes by name are all declared with the types it writes.
    struct Var {
        const char* name;
        VariableType type;
    } vars[] = {{"AttackLayer", VariableType::LayerMask},    {"Self", VariableType::GameObject},
                {"SeeRadius", VariableType::Float},          {"RunSpeed", VariableType::Float},
                {"WalkSpeed", VariableType::Float},          {"RotateSpeed", VariableType::Float},
                {"ArriveDistance", VariableType::Float},     {"FollowTarget", VariableType::GameObject},
                {"FinalTarget", VariableType::GameObject},   {"FinalPosition", VariableType::Vector3},
                {"Target", VariableType::GameObject},        {"FollowArriveDistance", VariableType::Float},
                {"StartFollowDistance", VariableType::Float}};
    // A separate copy of the JSON, so the edit further down touches neither the file nor the
    // loaded asset.
    nlohmann::json doc = LoadJsonFile(Content::Root() / "bt/enemy.json").raw();
    for (const Var& v : vars) {
        // Asserts rather than expects, because reading the type of an undeclared variable below
        // would throw.
        ASSERT_TRUE(doc["variables"].contains(v.name)) << v.name;
        const auto& decl = doc["variables"][v.name];
        // A declaration is either a bare type name or an object holding it under "type".
        std::string type = decl.is_string() ? decl.get<std::string>() : decl["type"].get<std::string>();
        EXPECT_EQ(type, VariableTypeName(v.type)) << v.name;
    }

    // The doubled braces make an object with the single member "var". The indices reappear in the
    // expected message, so if the tree's children are reordered both must change together.
    doc["root"]["children"][2]["children"][2]["arriveDistance"] = {{"var", "ArriveDistanse"}};
    try {
        // The name passed with the document is what the error message opens with.
        BehaviorTreeAsset::Load(JsonNode(doc, "bt/enemy.json"), registry);
        // Reached only when Load does not throw.
        FAIL() << "a misspelt variable loaded";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "bt/enemy.json: $.root.children[2].children[2].arriveDistance.var: no "
                               "variable \"ArriveDistanse\" in "
                               "this tree");
    }
}
