#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

using detail::ObjectSlot;

struct Table {
    std::vector<ObjectSlot> slots{ObjectSlot{}}; // slot 0 stays empty: the null id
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
        detail::g_objectSlots = {t.slots.data(), static_cast<uint32_t>(t.slots.size())};
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
}

Object::~Object() {
    Table& t = table();
    ObjectSlot& slot = t.slots[id_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.free.push_back(id_.index);
}

} // namespace engine
