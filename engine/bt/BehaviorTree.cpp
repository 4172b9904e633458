#include "engine/bt/BehaviorTree.h"

#include "engine/bt/MovementTasks.h"
#include "engine/bt/StockTasks.h"
#include "engine/core/Log.h"

namespace engine::bt {

TaskRegistry& TaskRegistry::Global() {
    static TaskRegistry registry;
    return registry;
}

TaskRegistry::TaskRegistry() {
    Register<Sequence>("Sequence");
    Register<Selector>("Selector");
    Register<Parallel>("Parallel");
    Register<Inverter>("Inverter");
    Register<Repeater>("Repeater");
    Register<Wait>("Wait");
    Register<Seek>("Seek");
    Register<WithinDistance>("WithinDistance");
}

void TaskRegistry::Register(std::string name, Factory factory) {
    factories_[std::move(name)] = std::move(factory);
}

const TaskRegistry::Factory* TaskRegistry::Find(std::string_view name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
}

namespace {

VariableValue ReadVariable(const JsonNode& node) {
    JsonNode typeNode = node.IsObject() ? node["type"] : node;
    auto type = VariableType(
        typeNode.AsChoice({"float", "int", "bool", "vector3", "layermask", "gameobject", "string"}));
    if (node.IsObject()) {
        for (const auto& [key, value] : node.Members())
            if (key != "type" && key != "value") value.Fail("a variable has only \"type\" and \"value\"");
    }
    if (!node.IsObject() || !node.Has("value")) {
        switch (type) {
        case VariableType::Float:
            return 0.0f;
        case VariableType::Int:
            return 0;
        case VariableType::Bool:
            return false;
        case VariableType::Vector3:
            return Vector3{};
        case VariableType::LayerMask:
            return LayerMask{};
        case VariableType::GameObject:
            return Ref<GameObject>{};
        case VariableType::String:
            return std::string();
        }
    }
    // Read the value through a one-field task binding, so that literals parse the same way everywhere.
    std::deque<Variable> none;
    TaskBinder binder(node, none);
    switch (type) {
    case VariableType::Float: {
        float v = 0;
        binder.Field("value", v);
        return v;
    }
    case VariableType::Int: {
        int v = 0;
        binder.Field("value", v);
        return v;
    }
    case VariableType::Bool: {
        bool v = false;
        binder.Field("value", v);
        return v;
    }
    case VariableType::Vector3: {
        Vector3 v;
        binder.Field("value", v);
        return v;
    }
    case VariableType::LayerMask: {
        LayerMask v;
        binder.Field("value", v);
        return v;
    }
    case VariableType::GameObject:
        node["value"].Fail("a scene object variable starts empty; set it from the game");
    case VariableType::String: {
        std::string v;
        binder.Field("value", v);
        return v;
    }
    }
    return 0.0f;
}

} // namespace

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::Load(const JsonNode& source,
                                                                 const TaskRegistry& registry) {
    auto asset = std::make_shared<BehaviorTreeAsset>();
    // The asset keeps its own copy of the document: tasks read their fields from it per tree instance.
    auto document = std::make_shared<nlohmann::json>(source.raw());
    JsonNode root(*document, source.file(), source.path());
    asset->source_ = source.file();
    for (const auto& [key, value] : root.Members())
        if (key != "variables" && key != "root")
            value.Fail("unknown member; a tree has \"variables\" and \"root\"");

    if (root.Has("variables")) {
        for (const auto& [name, node] : root["variables"].Members())
            asset->variables_.push_back({name, ReadVariable(node)});
    }
    std::deque<Variable> scratch(asset->variables_.begin(), asset->variables_.end());

    std::function<size_t(const JsonNode&)> read = [&](const JsonNode& node) -> size_t {
        JsonNode typeNode = node["type"];
        std::string type = typeNode.AsString();
        const TaskRegistry::Factory* factory = registry.Find(type);
        if (!factory) typeNode.Fail("no task type \"" + type + "\"");
        std::unique_ptr<Task> prototype = (*factory)();
        TaskBinder binder(node, scratch);
        prototype->Bind(binder);
        binder.RejectUnclaimed();

        size_t index = asset->nodes_.size();
        asset->nodes_.push_back({node.String("name", type), *factory, node, {}});
        std::vector<JsonNode> children;
        if (node.Has("children")) {
            JsonNode list = node["children"];
            if (!list.IsArray()) list.Fail("expected an array of tasks");
            children = list.Elements();
        }
        int count = int(children.size());
        if (count < prototype->MinChildren() || count > prototype->MaxChildren()) {
            std::string wanted = prototype->MaxChildren() == 0   ? "no children"
                                 : prototype->MaxChildren() == 1 ? "exactly one child"
                                                                 : "at least one child";
            node.Fail("the task " + type + " takes " + wanted + ", got " + std::to_string(count));
        }
        for (const JsonNode& child : children) {
            size_t c = read(child);
            asset->nodes_[index].children.push_back(c);
        }
        return index;
    };
    read(root["root"]);
    asset->document_ = std::move(document);
    return asset;
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::LoadContent(const std::string& relative,
                                                                        const TaskRegistry& registry) {
    return Load(Content::Load(relative), registry);
}

BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::SetAsset(std::shared_ptr<const BehaviorTreeAsset> asset) {
    if (!tasks_.empty() && tasks_[0]->status_ == TaskStatus::Running) Abort(*tasks_[0]);
    asset_ = std::move(asset);
    tasks_.clear();
    variables_.clear();
    awake_ = complete_ = false;
    lastStatus_ = TaskStatus::Inactive;
    if (!asset_) return;
    variables_.assign(asset_->variables_.begin(), asset_->variables_.end());
    tasks_.reserve(asset_->nodes_.size());
    for (const BehaviorTreeAsset::Node& node : asset_->nodes_) {
        std::unique_ptr<Task> task = node.factory();
        TaskBinder binder(node.json, variables_);
        task->Bind(binder);
        task->tree_ = this;
        task->name_ = node.name;
        tasks_.push_back(std::move(task));
    }
    for (size_t i = 0; i < tasks_.size(); ++i)
        for (size_t c : asset_->nodes_[i].children)
            tasks_[i]->children_.push_back(tasks_[c].get());
}

TaskStatus BehaviorTree::Run(Task& task) {
    if (task.status_ != TaskStatus::Running) task.OnStart();
    TaskStatus s = task.OnUpdate();
    if (s == TaskStatus::Inactive) s = TaskStatus::Failure;
    if (s != TaskStatus::Running) task.OnEnd();
    task.status_ = s;
    return s;
}

void BehaviorTree::Abort(Task& task) {
    if (task.status_ != TaskStatus::Running) return;
    for (Task* child : task.children_)
        Abort(*child);
    task.OnEnd();
    task.status_ = TaskStatus::Inactive;
}

void BehaviorTree::Tick() {
    if (tasks_.empty()) return;
    if (!awake_) {
        awake_ = true;
        for (auto& t : tasks_)
            t->OnAwake();
    }
    if (complete_) {
        if (!restartWhenComplete) return;
        complete_ = false;
    }
    lastStatus_ = Run(*tasks_[0]);
    complete_ = lastStatus_ != TaskStatus::Running;
}

void BehaviorTree::Restart() {
    if (!tasks_.empty()) Abort(*tasks_[0]);
    complete_ = false;
}

void BehaviorTree::ResetTasks() {
    Restart();
    for (auto& t : tasks_)
        t->OnReset();
}

void BehaviorTree::OnDisable() {
    Restart();
}

const Variable* BehaviorTree::GetVariable(std::string_view name) const {
    for (const Variable& v : variables_)
        if (v.name == name) return &v;
    return nullptr;
}

bool BehaviorTree::Set(std::string_view name, VariableValue value) {
    for (Variable& v : variables_) {
        if (v.name != name) continue;
        if (v.value.index() != value.index()) {
            Log::Warning("Behaviour tree on \"" + gameObject().name() + "\": variable \"" + v.name +
                         "\" is a " + std::string(VariableTypeName(v.type())) + ", not a " +
                         std::string(VariableTypeName(VariableType(value.index()))));
            return false;
        }
        v.value = std::move(value);
        return true;
    }
    variables_.push_back({std::string(name), std::move(value)});
    return true;
}

} // namespace engine::bt
