// Behaviour trees: 1,000 agents' trees of ten nodes ticked once, as in one frame of a wave.
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Scene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace engine;
using namespace engine::bt;

// A condition on a shared float, like the agent's state tests.
class Above final : public Task {
public:
    SharedFloat value;
    float threshold = 0;
    void Bind(TaskBinder& b) override {
        b.Field("value", value);
        b.Field("threshold", threshold);
    }
    // The comparison is strict, so a value equal to the threshold fails: an Alert of 2 against a
    // threshold of 2 gives Failure, which an Inverter above it turns into Success.
    TaskStatus OnUpdate() override {
        return value.Value() > threshold ? TaskStatus::Success : TaskStatus::Failure;
    }
};

// An action that runs for a few ticks, like a move or an attack.
class Busy final : public Task {
public:
    int ticks = 3;
    void Bind(TaskBinder& b) override { b.Field("ticks", ticks); }
    // Refills the countdown at each start, since the same task runs again whenever its tree
    // restarts. With ticks at 4, OnUpdate returns Running three times and Success on the fourth
    // call; 1 or less succeeds on the first.
    void OnStart() override { left_ = ticks; }
    TaskStatus OnUpdate() override { return --left_ > 0 ? TaskStatus::Running : TaskStatus::Success; }

private:
    int left_ = 0;
};

// The type names must match those registered in TenNodeTree, and the field names those passed to
// Bind. With Health at 50, an Alert of 1 or 2 passes both tests of the first sequence and runs the
// four-tick Busy. An Alert of 0 fails the first test, so the Selector falls through to the second
// sequence and its two-tick Busy.
constexpr const char* kTree = R"({
  "variables": { "Health": { "type": "float", "value": 50 }, "Alert": { "type": "float", "value": 0 } },
  "root": { "type": "Selector", "children": [
    { "type": "Sequence", "children": [
      { "type": "Above", "value": { "var": "Alert" }, "threshold": 0.5 },
      { "type": "Above", "value": { "var": "Health" }, "threshold": 10 },
      { "type": "Busy", "ticks": 4 } ] },
    { "type": "Sequence", "children": [
      { "type": "Above", "value": { "var": "Health" }, "threshold": 0 },
      { "type": "Inverter", "children": [ { "type": "Above", "value": { "var": "Alert" }, "threshold": 2 } ] },
      { "type": "Busy", "ticks": 2 } ] }
  ] }
})";

std::shared_ptr<const BehaviorTreeAsset> TenNodeTree() {
    TaskRegistry registry;
    registry.Register<Above>("Above");
    registry.Register<Busy>("Busy");
    nlohmann::json doc = nlohmann::json::parse(kTree);
    return BehaviorTreeAsset::Load(JsonNode(doc, "bench"), registry);
}

std::vector<BehaviorTree*> Agents(Scene& scene, const std::shared_ptr<const BehaviorTreeAsset>& asset) {
    std::vector<BehaviorTree*> trees;
    for (int i = 0; i < 1000; ++i) {
        auto& tree = scene.CreateObject("Agent").AddComponent<BehaviorTree>(asset);
        // Both branches end within four ticks, so without the restart nearly all timed iterations
        // would tick finished trees.
        tree.restartWhenComplete = true;
        tree.SetVariableValue("Alert", float(i % 3)); // a third of them take each branch
        // The scene owns the components; these pointers are good only while it lives.
        trees.push_back(&tree);
    }
    return trees;
}

void BM_TickThousandTrees(benchmark::State& state) {
    auto asset = TenNodeTree();
    if (asset->NodeCount() != 10) state.SkipWithError("the tree should have ten nodes");
    Scene scene("Bench");
    std::vector<BehaviorTree*> trees = Agents(scene, asset);
    for (auto _ : state) {
        for (BehaviorTree* t : trees)
            t->Tick();
        benchmark::ClobberMemory();
    }
    // One item is one tree's tick; the 1000 must follow the loop count in Agents.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TickThousandTrees)->Unit(benchmark::kMicrosecond);

// The same trees ticked by their components in scene frames.
void BM_FrameOfThousandTrees(benchmark::State& state) {
    Scene scene("Bench");
    Agents(scene, TenNodeTree());
    // An untimed frame first, to keep one-time start-up work out of the measurement.
    scene.Step(1.0f / 60.0f);
    for (auto _ : state)
        scene.Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOfThousandTrees)->Unit(benchmark::kMicrosecond);

} // namespace
