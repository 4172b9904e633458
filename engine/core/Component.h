#pragma once
// The base of every component. Lifecycle, in order:
//   construct → Awake (the first time its object is active in the hierarchy) → OnEnable →
//   Start (before its first update) → FixedUpdate / Update / LateUpdate each frame while active and
//   enabled → OnDisable → OnDestroy.
// A component on an inactive object is not woken until the object becomes active.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;

// Argument of a named message (animation events, level wiring).
using MessageArg = std::variant<std::monostate, int, float, std::string>;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    // Its object's transform, kept beside the object so the hot loops need not visit the object first.
    Transform& transform() const { return *transform_; }
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Active in the hierarchy, enabled and not destroyed.
    bool isActiveAndEnabled() const { return live_; }
    // Destroy() has been called on this component; it goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }

    template <class T>
    T* GetComponent() const;

    RoutineHandle StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(RoutineHandle handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // Physics notifications for trigger volumes on this component's object.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // A named operation called by an animation event or by level wiring. Returns whether this
    // component has an operation of that name.
    virtual bool OnMessage(std::string_view /*name*/, const MessageArg& /*arg*/) { return false; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The game is quitting: called once on every awake component of the active scene before it unloads.
    virtual void OnApplicationQuit() {}

    // Set in the constructor of a component that makes its object an element of a UI layout
    // (see GameObject::UiChanged).
    bool marksUiElement_ = false;
    // GameObject::UiChanged for its object, once it is on one.
    void UiChanged() const;

private:
    friend class GameObject;
    friend class Scene;

    // The frame phases a component takes part in: only those its class implements, so that the frame's
    // fixed cost follows the components that have work.
    enum Phase : int { kFixedUpdatePhase, kUpdatePhase, kLateUpdatePhase, kPhaseCount };
    // A class that does not override a phase names the base's function: `&T::Update` is then a pointer to
    // a member of Component. Anything else (an override, private or public) counts as implementing it.
    template <class T>
    static constexpr uint8_t PhasesOf() {
        uint8_t phases = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
            phases |= 1 << kFixedUpdatePhase;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
            phases |= 1 << kUpdatePhase;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
            phases |= 1 << kLateUpdatePhase;
        return phases;
    }

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // OnEnable has been called and OnDisable has not
    bool destroying_ = false;
    bool inStartQueue_ = false;
    uint8_t phases_ = 0;                   // PhasesOf its class
    uint32_t phaseSlot_[kPhaseCount] = {};  // its place in the scene's list of each phase it takes part in
};

} // namespace engine

#include "engine/core/GameObject.h"
