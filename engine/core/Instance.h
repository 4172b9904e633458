#pragma once
// Scene-wide static instances: assigned when the component is constructed (the last one constructed
// wins) and cleared when that same component is destroyed, so nobody reads a dead manager.
namespace engine {

template <class T>
void ClaimInstance(T*& slot, T* self) {
    slot = self;
}

template <class T>
void ReleaseInstance(T*& slot, T* self) {
    if (slot == self) slot = nullptr;
}

} // namespace engine
