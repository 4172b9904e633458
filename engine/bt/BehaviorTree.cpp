/*
 * Loads behaviour trees from JSON into shared, read-only assets and runs a separate copy of the
 * tasks for each component. Load checks the whole document by building and binding a temporary
 * task for each node. SetAsset then constructs the tree's own tasks in one memory block, binds
 * them to its own variables and links parents to children. Tick wakes the tasks once and steps the
 * root until it finishes. The variables sit in a deque, so adding one does not move those already
 * there.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/bt/MovementTasks.h"
#include "engine/bt/StockTasks.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>

namespace engine::bt {

// Built on first use, so it is ready even for code that registers tasks during static
// initialisation.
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

// A name registered twice gets the later factory. Assets already loaded keep the copy stored in
// their nodes.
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
    // The choice is cast directly, so the names must follow the order of VariableType's
    // enumerators.
    auto type = VariableType(
        typeNode.AsChoice({"float", "int", "bool", "vector3", "layermask", "gameobject", "string"}));
    if (node.IsObject()) {
        for (const auto& [key, value] : node.Members())
            if (key != "type" && key != "value") value.Fail("a variable has only \"type\" and \"value\"");
    }
    if (!node.IsObject() || !node.Has("value")) {
        // The C++ type returned here selects the variant's alternative, and so the variable's
        // type: 0.0f makes a float variable and 0 an int one.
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
    // The binder gets an empty list of variables, so an initial value must be a literal and cannot
    // refer to another variable.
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
        // Relies on Fail throwing; otherwise control would run on into the string case.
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
    // The nodes refer into this copy, so it has to live as long as the asset does; document_ takes
    // it over at the end.
    JsonNode root(*document, source.file(), source.path());
    asset->source_ = source.file();
    for (const auto& [key, value] : root.Members())
        if (key != "variables" && key != "root")
            value.Fail("unknown member; a tree has \"variables\" and \"root\"");

    if (root.Has("variables")) {
        for (const auto& [name, node] : root["variables"].Members())
            asset->variables_.push_back({name, ReadVariable(node)});
    }
    // Stands in for a tree's variables while the temporary tasks are bound, so that references to
    // variables are checked at load time.
    std::deque<Variable> scratch(asset->variables_.begin(), asset->variables_.end());

    // Adds a node before its children and returns its index, which gives the depth-first order
    // with the root at 0. A Selector with two Waits becomes nodes 0, 1 and 2, with children {1, 2}
    // on node 0.
    std::function<size_t(const JsonNode&)> read = [&](const JsonNode& node) -> size_t {
        JsonNode typeNode = node["type"];
        std::string type = typeNode.AsString();
        const TaskRegistry::Factory* factory = registry.Find(type);
        if (!factory) typeNode.Fail("no task type \"" + type + "\"");
        // A throw-away instance checks the node's fields and number of children.
        struct Prototype {
            explicit Prototype(const TaskRegistry::Factory& f)
                : memory(::operator new(f.size, std::align_val_t(f.align))), align(f.align) {
                // If the task's constructor throws, ~Prototype does not run, so the memory must be
                // released here.
                try {
                    task = f.construct(memory);
                } catch (...) {
                    ::operator delete(memory, std::align_val_t(align));
                    throw;
                }
            }
            ~Prototype() {
                // The task was constructed in raw memory, so its destructor has to be called by
                // hand before that memory is given back.
                task->~Task();
                ::operator delete(memory, std::align_val_t(align));
            }
            Task* operator->() const { return task; }
            void* memory;
            size_t align;
            Task* task = nullptr;
        } prototype(*factory);
        TaskBinder binder(node, scratch);
        prototype->Bind(binder);
        // Must follow Bind, which claims the fields the task knows; a field left over is an error.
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
            // The recursion can grow nodes_ and move its elements. The child is therefore read
            // first and the parent looked up by index afterwards, with no reference held across
            // the call.
            size_t c = read(child);
            asset->nodes_[index].children.push_back(c);
        }
        return index;
    };
    read(root["root"]);
    // Moves only the shared pointer; the document stays where it is, and the nodes keep pointing
    // into it.
    asset->document_ = std::move(document);
    return asset;
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeAsset::LoadContent(const std::string& relative,
                                                                        const TaskRegistry& registry) {
    return Load(Content::Load(relative), registry);
}

BehaviorTree::~BehaviorTree() {
    ReleaseTasks();
}

// Leaves the tree empty and may be called again at once. With root_ null, Tick does nothing.
void BehaviorTree::ReleaseTasks() {
    for (Task* task : tasks_)
        task->~Task();
    tasks_.clear();
    root_ = nullptr;
    // The alignment must be the one the block was allocated with, which is why blockAlign_ is
    // kept.
    if (block_) ::operator delete(block_, std::align_val_t(blockAlign_));
    block_ = nullptr;
    blockAlign_ = 0;
}

void BehaviorTree::SetAsset(std::shared_ptr<const BehaviorTreeAsset> asset) {
    // Running tasks are stopped while their variables and the old asset still exist.
    if (!tasks_.empty() && tasks_[0]->status_ == TaskStatus::Running) Abort(*tasks_[0]);
    // Must come before asset_ and variables_ change: the tasks are bound to those variables, and
    // their names point into the asset.
    ReleaseTasks();
    asset_ = std::move(asset);
    variables_.clear();
    awake_ = complete_ = false;
    lastStatus_ = TaskStatus::Inactive;
    if (!asset_) return;
    // Each tree starts from its own copy of the initial values. This has to be done before the
    // tasks are bound to them below.
    variables_.assign(asset_->variables_.begin(), asset_->variables_.end());

    // Lay the block out in the asset's (depth-first) order: each task, then its children list.
    const auto& nodes = asset_->nodes_;
    auto alignUp = [](size_t at, size_t align) { return (at + align - 1) / align * align; };
    // Offsets into the block, worked out first because the total size must be known before any
    // task is constructed. A 40-byte task at 0 with two 8-byte child pointers has its list at 40;
    // a next task aligned to 16 goes from 56 up to 64.
    std::vector<size_t> taskAt(nodes.size()), childrenAt(nodes.size());
    size_t size = 0, align = alignof(Task*);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TaskRegistry::Factory& f = nodes[i].factory;
        // The block takes the strictest alignment of its contents, so that an aligned offset is
        // also an aligned address.
        align = std::max(align, f.align);
        size = taskAt[i] = alignUp(size, f.align);
        size += f.size;
        size = childrenAt[i] = alignUp(size, alignof(Task*));
        size += nodes[i].children.size() * sizeof(Task*);
    }
    block_ = ::operator new(std::max<size_t>(size, 1), std::align_val_t(align));
    blockAlign_ = align;
    auto* bytes = static_cast<std::byte*>(block_);
    tasks_.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        Task* task = nodes[i].factory.construct(bytes + taskAt[i]);
        // Listed as soon as it is constructed, so that ReleaseTasks will destroy it.
        tasks_.push_back(task);
        TaskBinder binder(nodes[i].json, variables_);
        task->Bind(binder);
        task->tree_ = this;
        task->name_ = &nodes[i].name;
    }
    // Needs a second pass: children come after their parent in the order, so their addresses are
    // known only once all tasks exist.
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* children = reinterpret_cast<Task**>(bytes + childrenAt[i]);
        for (size_t c = 0; c < nodes[i].children.size(); ++c)
            children[c] = tasks_[nodes[i].children[c]];
        tasks_[i]->children_ = children;
        tasks_[i]->childCount_ = uint32_t(nodes[i].children.size());
    }
    // Set last, so a non-null root_ means that the whole tree is linked.
    if (!tasks_.empty()) root_ = tasks_[0];
}

TaskStatus BehaviorTree::Run(Task& task) {
    return Task::Step(task);
}

void BehaviorTree::Abort(Task& task) {
    Task::Stop(task);
}

void BehaviorTree::Tick() {
    if (!root_) return;
    // Happens once per SetAsset and reaches every task, including those the tree may never run.
    // Restart leaves awake_ alone, so OnAwake is not repeated.
    if (!awake_) {
        awake_ = true;
        for (auto& t : tasks_)
            t->OnAwake();
    }
    // The root finished on an earlier tick. Without restartWhenComplete the tree rests here and
    // lastStatus_ keeps the final result.
    if (complete_) {
        if (!restartWhenComplete) return;
        complete_ = false;
    }
    lastStatus_ = Task::Step(*root_);
    complete_ = lastStatus_ != TaskStatus::Running;
}

// ExecutionStatus still reports the previous result until the next Tick.
void BehaviorTree::Restart() {
    if (!tasks_.empty()) Abort(*tasks_[0]);
    complete_ = false;
}

void BehaviorTree::ResetTasks() {
    // Stops the tasks first, so that no OnReset is called in the middle of a run.
    Restart();
    for (auto& t : tasks_)
        t->OnReset();
}

// A tree that is enabled again starts from the root, with its variables as they were left.
void BehaviorTree::OnDisable() {
    Restart();
}

// Null for an unknown name. The pointer holds until the next SetAsset, since variables are added
// only at the back of the deque.
const Variable* BehaviorTree::GetVariable(std::string_view name) const {
    for (const Variable& v : variables_)
        if (v.name == name) return &v;
    return nullptr;
}

// The variant's index serves as the type, and nothing is converted: setting a float variable such
// as "SeeRadius" to the int 8 is refused, while 8.0f is accepted. A refused value leaves the old
// one in place.
bool BehaviorTree::Assign(Variable& v, VariableValue value) {
    if (v.value.index() != value.index()) {
        Log::Warning("Behaviour tree on \"" + gameObject().name() + "\": variable \"" + v.name + "\" is a " +
                     std::string(VariableTypeName(v.type())) + ", not a " +
                     std::string(VariableTypeName(VariableType(value.index()))));
        return false;
    }
    v.value = std::move(value);
    return true;
}

bool BehaviorTree::Set(std::string_view name, VariableValue value, int* place) {
    // Places stay put: the variables only grow at the back until the asset changes.
    if (place && *place >= 0 && static_cast<size_t>(*place) < variables_.size() &&
        variables_[static_cast<size_t>(*place)].name == name)
        return Assign(variables_[static_cast<size_t>(*place)], std::move(value));
    // Reached without a place, or with one that no longer matches the name; the search then stores
    // the right index.
    for (size_t i = 0; i < variables_.size(); ++i) {
        if (variables_[i].name != name) continue;
        if (place) *place = static_cast<int>(i);
        return Assign(variables_[i], std::move(value));
    }
    // Read before the push, the size is the index the new variable will get: 3 when there are
    // three already. The first value also fixes the variable's type for later calls.
    if (place) *place = static_cast<int>(variables_.size());
    variables_.push_back({std::string(name), std::move(value)});
    return true;
}

} // namespace engine::bt
