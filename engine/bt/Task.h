#pragma once
// Behaviour-tree tasks and the shared variables they read and write.
//
// The runtime calls, per task: OnAwake once, on the tree's first tick; OnStart each time the task begins
// to run; OnUpdate on every tick while it runs, returning success, failure or running; OnEnd when it
// stops (finished or aborted); OnReset when the tree's tasks are reset (BehaviorTree::ResetTasks).
// Fields are declared in Bind, which lets a tree file set them to literals or bind shared ones to
// the tree's variables by name.
#include "engine/assets/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace engine::bt {

enum class TaskStatus : uint8_t { Inactive, Success, Failure, Running };

// The order of the alternatives is the order of VariableType.
using VariableValue = std::variant<float, int, bool, Vector3, LayerMask, Ref<GameObject>, std::string>;
enum class VariableType { Float, Int, Bool, Vector3, LayerMask, GameObject, String };
std::string_view VariableTypeName(VariableType type);

struct Variable {
    std::string name;
    VariableValue value;
    VariableType type() const { return VariableType(value.index()); }
};

// A task field that holds its own value or reads and writes one of the tree's variables.
template <class T> class Shared {
public:
    Shared() = default;
    Shared(T value) : literal_(std::move(value)) {}

    const T& Value() const { return variable_ ? std::get<T>(variable_->value) : literal_; }
    void SetValue(T value) {
        if (variable_)
            variable_->value = std::move(value);
        else
            literal_ = std::move(value);
    }
    bool IsShared() const { return variable_ != nullptr; }
    const std::string* VariableName() const { return variable_ ? &variable_->name : nullptr; }

private:
    friend class TaskBinder;
    T literal_{};
    Variable* variable_ = nullptr;
};

using SharedFloat = Shared<float>;
using SharedInt = Shared<int>;
using SharedBool = Shared<bool>;
using SharedVector3 = Shared<Vector3>;
using SharedLayerMask = Shared<LayerMask>;
using SharedGameObject = Shared<Ref<GameObject>>;
using SharedString = Shared<std::string>;

class BehaviorTree;

// Reads a task's fields from its node of the tree file. A shared field takes a literal or
// { "var": "<variable name>" }; a plain field takes a literal. Members that no field claims are errors.
class TaskBinder {
public:
    TaskBinder(const JsonNode& node, std::deque<Variable>& variables) : node_(node), variables_(variables) {}

    template <class T> void Field(std::string_view name, Shared<T>& field) {
        if (!Claim(name)) return;
        JsonNode value = node_[name];
        if (value.IsObject()) {
            field.variable_ = Bind(value, VariableType(VariableValue(T{}).index()));
            return;
        }
        field.variable_ = nullptr;
        ReadLiteral(value, field.literal_);
    }
    template <class T> void Field(std::string_view name, T& field) {
        if (Claim(name)) ReadLiteral(node_[name], field);
    }
    // A field the task cannot work without (the agent it acts for, say): a node without it is an error
    // rather than a task that quietly fails on every tick.
    template <class T> void RequiredField(std::string_view name, T& field) {
        if (!node_.Has(name)) node_.Fail("a " + node_.String("type") + " needs \"" + std::string(name) + "\"");
        Field(name, field);
    }
    // An enumeration written by value name (or by number).
    template <class E>
    void Enum(std::string_view name, E& field, std::initializer_list<std::string_view> names) {
        if (!Claim(name)) return;
        JsonNode value = node_[name];
        if (value.raw().is_number_integer())
            field = E(value.AsInt(0, int(names.size()) - 1));
        else
            field = E(value.AsChoice(names));
    }

    // The members no field claimed, other than the node's own keys.
    void RejectUnclaimed() const;

private:
    bool Claim(std::string_view name);
    Variable* Bind(const JsonNode& ref, VariableType type);
    void ReadLiteral(const JsonNode& v, float& out) { out = v.AsFloat(); }
    void ReadLiteral(const JsonNode& v, int& out) { out = v.AsInt(); }
    void ReadLiteral(const JsonNode& v, bool& out) { out = v.AsBool(); }
    void ReadLiteral(const JsonNode& v, Vector3& out) { out = v.AsVector3(); }
    void ReadLiteral(const JsonNode& v, std::string& out) { out = v.AsString(); }
    void ReadLiteral(const JsonNode& v, LayerMask& out);
    void ReadLiteral(const JsonNode& v, Ref<GameObject>&);

    const JsonNode& node_;
    std::deque<Variable>& variables_;
    std::set<std::string, std::less<>> claimed_;
};

class Task {
public:
    virtual ~Task() = default;

    virtual void Bind(TaskBinder&) {}
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    virtual void OnEnd() {}
    virtual void OnReset() {}

    // How many children the task takes: actions and conditions none, decorators one, composites one or more.
    virtual int MinChildren() const { return 0; }
    virtual int MaxChildren() const { return 0; }

    const std::string& name() const { return *name_; }
    TaskStatus status() const { return status_; }
    BehaviorTree& tree() const { return *tree_; }
    GameObject& gameObject() const;
    Transform& transform() const;

protected:
    size_t ChildCount() const { return childCount_; }
    // Runs a child for this tick: starts it if it is not running, updates it, ends it when it finishes.
    TaskStatus RunChild(size_t index) { return Step(*children_[index]); }
    // Ends a running child (and its running descendants) without finishing it.
    void AbortChild(size_t index) { Stop(*children_[index]); }

private:
    friend class BehaviorTree;
    static TaskStatus Step(Task& task) {
        if (task.status_ != TaskStatus::Running) task.OnStart();
        TaskStatus s = task.OnUpdate();
        if (s == TaskStatus::Inactive) s = TaskStatus::Failure;
        if (s != TaskStatus::Running) task.OnEnd();
        task.status_ = s;
        return s;
    }
    static void Stop(Task& task);

    // What a tick reads first, together; the children list lives in the tree's block beside the tasks.
    BehaviorTree* tree_ = nullptr;
    Task* const* children_ = nullptr;
    uint32_t childCount_ = 0;
    TaskStatus status_ = TaskStatus::Inactive;
    // The tree file's label, kept by the asset, so that a task's own fields share its first cache line.
    const std::string* name_ = &kNoName;
    static inline const std::string kNoName;
};

// Composites: one or more children.
class Composite : public Task {
public:
    int MinChildren() const override { return 1; }
    int MaxChildren() const override { return 1 << 20; }
};

// Decorators: exactly one child.
class Decorator : public Task {
public:
    int MinChildren() const override { return 1; }
    int MaxChildren() const override { return 1; }
};

} // namespace engine::bt
