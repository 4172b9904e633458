/*
 * Fills task fields from a tree file and winds down running tasks. The binder claims each name a
 * task asks for, then reads a literal or links the field to a tree variable. RejectUnclaimed
 * relies on those claims, so it has to come after the task's Bind.
 */
#include "engine/bt/Task.h"

#include "engine/bt/BehaviorTree.h"

namespace engine::bt {

std::string_view VariableTypeName(VariableType type) {
    // Indexed by VariableType, so the order must match that enum.
    static constexpr std::string_view kNames[] = {"float",     "int",        "bool",  "vector3",
                                                  "layermask", "gameobject", "string"};
    return kNames[int(type)];
}

bool TaskBinder::Claim(std::string_view name) {
    // An absent member is no error here: the field keeps its default.
    if (!node_.Has(name)) return false;
    claimed_.insert(std::string(name));
    return true;
}

Variable* TaskBinder::Bind(const JsonNode& ref, VariableType type) {
    for (const auto& [key, value] : ref.Members())
        if (key != "var") value.Fail("a variable reference has only \"var\"");
    JsonNode nameNode = ref["var"];
    std::string name = nameNode.AsString();
    for (Variable& v : variables_) {
        if (v.name != name) continue;
        if (v.type() != type)
            nameNode.Fail("variable \"" + name + "\" is a " + std::string(VariableTypeName(v.type())) +
                          ", this field takes a " + std::string(VariableTypeName(type)));
        // The field keeps this pointer, so the variable must stay where it is; a deque does not
        // move its elements when it grows at either end.
        return &v;
    }
    nameNode.Fail("no variable \"" + name + "\" in this tree");
}

void TaskBinder::ReadLiteral(const JsonNode& v, LayerMask& out) {
    if (v.raw().is_number_integer()) {
        // The number is the mask itself, not a layer index: 5 sets bits 0 and 2, and -1 sets all
        // 32.
        out.value = uint32_t(v.raw().get<int64_t>());
        return;
    }
    if (!v.IsArray()) v.Fail("expected a layer mask: a number or an array of layer names");
    out = LayerMask::None();
    for (const JsonNode& e : v.Elements()) {
        int layer = Layers::NameToLayer(e.AsString());
        if (layer < 0) e.Fail("no layer named \"" + e.AsString() + "\"");
        out = out | LayerMask::Of(layer);
    }
}

void TaskBinder::ReadLiteral(const JsonNode& v, Ref<GameObject>&) {
    v.Fail("a scene object cannot be written in a tree file; bind the field to a variable with {\"var\": "
           "\"...\"}");
}

void TaskBinder::RejectUnclaimed() const {
    for (const auto& [key, value] : node_.Members()) {
        if (key == "type" || key == "name" || key == "children" || claimed_.count(key)) continue;
        value.Fail("the task " + node_.String("type") + " has no field \"" + key + "\"");
    }
}

GameObject& Task::gameObject() const {
    return tree_->gameObject();
}
Transform& Task::transform() const {
    return tree_->transform();
}

void Task::Stop(Task& task) {
    // A finished task had its OnEnd in Step, so only running ones are ended here, children before
    // their parent.
    if (task.status_ != TaskStatus::Running) return;
    for (uint32_t i = 0; i < task.childCount_; ++i)
        Stop(*task.children_[i]);
    task.OnEnd();
    task.status_ = TaskStatus::Inactive;
}

} // namespace engine::bt
