#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null id
    std::vector<uint32_t> free;
};

// Never destroyed: objects may still be torn down by other statics' destructors when the process exits
// (a library calling exit() mid-frame), and they must find the table alive.
Table& table() {
    static Table* t = new Table;
    return *t;
}

} // namespace

Object::Object() {
    Table& t = table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
}

Object::~Object() {
    Table& t = table();
    Slot& slot = t.slots[id_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.free.push_back(id_.index);
}

namespace detail {
Object* LookupObject(ObjectId id) {
    const Table& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}
} // namespace detail

} // namespace engine
