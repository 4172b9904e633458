#pragma once
// Identity of scene objects and components, and the weak references that point at them.
//
// Every Object takes a slot in one table. A slot's generation advances when its object dies, so an
// ObjectId kept past its object's destruction no longer matches and reads as null instead of dangling.
#include <cstdint>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is the null id
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

namespace detail {
// The table's slots as Ref reads them: inline, since weak references are read all over every frame.
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct ObjectSlots {
    const ObjectSlot* data = nullptr;
    uint32_t size = 0;
};
inline constinit ObjectSlots g_objectSlots; // kept up to date by Object's constructor
inline Object* LookupObject(ObjectId id) {
    const ObjectSlots slots = g_objectSlots;
    if (id.index == 0 || id.index >= slots.size) return nullptr;
    const ObjectSlot& slot = slots.data[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}
} // namespace detail

// Weak, generation-checked reference to an Object (a GameObject or a Component). Reads as null once
// the target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Ref(T& target) : id_(static_cast<const Object&>(target).Id()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : id_(other.Id()) {}

    T* Get() const { return static_cast<T*>(detail::LookupObject(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

} // namespace engine
