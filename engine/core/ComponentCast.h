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

namespace engine {
namespace detail {

struct CastSlot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is = false;
};

// A small table per T, by the address of the most derived class's type_info; a slot taken by another
// class is simply cast and taken over again.
template <class T> struct CastTable {
    static constexpr size_t kSlots = 64;
    CastSlot slots[kSlots];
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
        detail::CastSlot& slot = table.slots[key >> 58];
        static_assert(detail::CastTable<Plain>::kSlots == 64);
        if (slot.type != type) {
            Plain* cast = dynamic_cast<Plain*>(c);
            slot.type = type;
            slot.is = cast != nullptr;
            slot.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c) : 0;
            return cast;
        }
        return slot.is ? reinterpret_cast<Plain*>(reinterpret_cast<char*>(c) + slot.offset) : nullptr;
    }
}

} // namespace engine
