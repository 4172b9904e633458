#pragma once
// Behaviour trees: assets loaded from content/bt/*.json, and the component that runs one on its object
// (ticked in its Update).
//
// A tree file:
//   { "variables": { "Self": "gameobject", "SeeRadius": { "type": "float", "value": 8 }, ... },
//     "root": { "type": "Selector", "name": "optional label",
//               "children": [ { "type": "QHaveTarget", "Target": { "var": "Target" }, "Reverse": true },
//                             { "type": "Wait", "duration": 0.5 } ] } }
// Variable types: float, int, bool, vector3, layermask (a number, or an array of layer names),
// gameobject (always starts empty), string. Task types are the stock tasks (StockTasks.h,
// MovementTasks.h) and the classes the game registers.
#include "engine/bt/Task.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace engine::bt {

class TaskRegistry {
public:
    // How to make a task of one type in place: each tree keeps its tasks in one block of memory, so
    // that a tick reads a few neighbouring cache lines rather than one allocation per task.
    struct Factory {
        size_t size = 0;
        size_t align = 0;
        Task* (*construct)(void* where) = nullptr;
    };

    // Holds the stock tasks; game code adds its task classes at start-up.
    static TaskRegistry& Global();
    TaskRegistry();

    void Register(std::string name, Factory factory);
    template <class T> void Register(std::string name) {
        Register(std::move(name),
                 Factory{sizeof(T), alignof(T), [](void* where) -> Task* { return new (where) T(); }});
    }
    const Factory* Find(std::string_view name) const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

class BehaviorTreeAsset {
public:
    // Throws ContentError naming the file and path of the first problem: an unknown task type, a field
    // the task does not have, a value of the wrong type, a variable that is not declared or is of
    // another type, a wrong number of children.
    static std::shared_ptr<const BehaviorTreeAsset>
    Load(const JsonNode& root, const TaskRegistry& registry = TaskRegistry::Global());
    static std::shared_ptr<const BehaviorTreeAsset>
    LoadContent(const std::string& relative, const TaskRegistry& registry = TaskRegistry::Global());

    const std::string& source() const { return source_; }
    size_t NodeCount() const { return nodes_.size(); }

private:
    friend class BehaviorTree;
    struct Node {
        std::string name;
        TaskRegistry::Factory factory;
        JsonNode json;
        std::vector<size_t> children;
    };

    std::string source_;
    std::shared_ptr<const nlohmann::json> document_;
    std::vector<Variable> variables_;
    std::vector<Node> nodes_; // depth first, the root first
};

class BehaviorTree : public Component {
public:
    BehaviorTree() = default;
    explicit BehaviorTree(std::shared_ptr<const BehaviorTreeAsset> asset) { SetAsset(std::move(asset)); }
    ~BehaviorTree() override;

    // Builds this tree's own tasks and variables from the asset.
    void SetAsset(std::shared_ptr<const BehaviorTreeAsset> asset);
    const BehaviorTreeAsset* asset() const { return asset_.get(); }

    // Start again from the root on the tick after the root finishes; otherwise the tree stops there.
    bool restartWhenComplete = false;

    // One tick of the tree; Update calls it while the component is enabled.
    void Tick();
    // The root's result of the last tick (Inactive before the first).
    TaskStatus ExecutionStatus() const { return lastStatus_; }
    bool IsComplete() const { return complete_; }
    // Aborts the running tasks and starts again from the root on the next tick.
    void Restart();
    // Aborts, then calls every task's OnReset.
    void ResetTasks();

    // Shared variables. Setting a name the tree does not declare adds it; setting a declared one with a
    // value of another type is refused (false) and logged.
    bool SetVariableValue(std::string_view name, float value) { return Set(name, VariableValue(value)); }
    bool SetVariableValue(std::string_view name, int value) { return Set(name, VariableValue(value)); }
    bool SetVariableValue(std::string_view name, bool value) { return Set(name, VariableValue(value)); }
    bool SetVariableValue(std::string_view name, Vector3 value) { return Set(name, VariableValue(value)); }
    bool SetVariableValue(std::string_view name, LayerMask value) { return Set(name, VariableValue(value)); }
    bool SetVariableValue(std::string_view name, GameObject* value) {
        return Set(name, VariableValue(Ref<GameObject>(value)));
    }
    bool SetVariableValue(std::string_view name, const Ref<GameObject>& value) {
        return Set(name, VariableValue(value));
    }
    // The same, for a caller that writes one variable often: `place` remembers where the name was found
    // (start it at -1) and is checked against the name before it is used, so a stale one only costs a
    // search.
    bool SetVariableValue(std::string_view name, const Ref<GameObject>& value, int& place) {
        return Set(name, VariableValue(value), &place);
    }
    bool SetVariableValue(std::string_view name, std::string value) {
        return Set(name, VariableValue(std::move(value)));
    }
    const Variable* GetVariable(std::string_view name) const;

    // The tasks, depth first, the root first.
    const std::vector<Task*>& tasks() const { return tasks_; }

    // Runs one task for this tick (used by composites through Task::RunChild).
    TaskStatus Run(Task& task);
    void Abort(Task& task);

protected:
    void Update() override { Tick(); }
    void OnDisable() override;

private:
    bool Set(std::string_view name, VariableValue value, int* place = nullptr);
    bool Assign(Variable& v, VariableValue value);
    // Destroys the tasks and frees their block.
    void ReleaseTasks();

    std::shared_ptr<const BehaviorTreeAsset> asset_;
    std::deque<Variable> variables_;
    // The tasks live in block_ (laid out in SetAsset: each task, then its list of children); tasks_ points
    // at them in the asset's order.
    std::vector<Task*> tasks_;
    void* block_ = nullptr;
    Task* root_ = nullptr; // tasks_[0], read without touching tasks_'s own memory; null until wired
    size_t blockAlign_ = 0;
    bool awake_ = false;
    bool complete_ = false;
    TaskStatus lastStatus_ = TaskStatus::Inactive;
};

} // namespace engine::bt
