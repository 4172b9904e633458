#pragma once
// dynamic_cast for components, made cheap: the offset from a component to its T part depends only on the
// component's most derived class, so each thread remembers it per class and casts once per class instead
// of walking the class tree (comparing type names) on every call. The lookups by type (GetComponent,
// GetComponentsInChildren, FindObjectsOfType) go through it.
#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {
namespace detail {

struct CastSlot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is = false;
};

// A small table per T, by the address of the most derived class's type_info: sets of two slots, the one
// used last first, so that two classes that fall in one set do not take it from each other in turn; a
// third class is cast and takes the older slot over.
template <class T> struct CastTable {
    static constexpr size_t kSets = 32;
    CastSlot slots[kSets][2];
};

} // namespace detail

template <class T> T* ComponentCast(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<Plain, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        thread_local detail::CastTable<Plain> table;
        const std::type_info* type = &typeid(*c);
        const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
        static_assert(detail::CastTable<Plain>::kSets == 32);
        detail::CastSlot* set = table.slots[key >> 59];
        auto at = [c](const detail::CastSlot& slot) {
            return slot.is ? reinterpret_cast<Plain*>(reinterpret_cast<char*>(c) + slot.offset) : nullptr;
        };
        if (set[0].type == type) return at(set[0]);
        if (set[1].type == type) {
            std::swap(set[0], set[1]);
            return at(set[0]);
        }
        Plain* cast = dynamic_cast<Plain*>(c);
        set[1] = set[0];
        set[0].type = type;
        set[0].is = cast != nullptr;
        set[0].offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c) : 0;
        return cast;
    }
}

} // namespace engine
