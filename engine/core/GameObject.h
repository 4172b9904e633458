#pragma once
// A scene object: name, tag, layer, active flag, a transform and components.
#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class Transform;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Tells the transform's listeners (the physics world keeps each collider's layer).
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Destroy() has been called; the object goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }
    // The root of a copy made by Instantiate: what hangs below it is one model (a creature, a weapon), even
    // when it sits under a container such as its pool.
    bool isTemplateCopy() const { return templateCopy_; }
    void MarkTemplateCopy() { templateCopy_ = true; }

    // An element of a UI layout: it carries a component that marks it so (a UI rectangle). Any change that can
    // move, show, hide or retarget such an element (its activity, its components coming, going or going live,
    // its place among its siblings or parents, its rectangle) moves the UiVersion of its transform and of
    // every transform above it on. What the UI keeps between frames, such as a canvas's hit rectangles, is
    // valid while the UiVersion of its root stays the same (together with the root's DescendantsVersion,
    // which follows turns and scales).
    // Called by whatever changes an element's layout outside this class (a rectangle's setters, a graphic's
    // hit flag).
    void UiChanged() const {
        if (uiElement_) TellUiChanged();
    }

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned), Component::PhasesOf<T>());
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // This object, then its parents; only active objects unless includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->parentObject()) {
            if (!includeInactive && !go->activeInHierarchy_) continue;
            if (T* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // This object, then its descendants depth first; only active ones unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = GetComponent<T>()) return c;
        for (int i = 0, n = childObjectCount(); i < n; ++i)
            if (T* c = childObject(i)->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // The same into `out`, reusing its storage.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectInChildren<T>(out, includeInactive);
    }

    GameObject* parentObject() const;
    int childObjectCount() const;
    GameObject* childObject(int index) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every component of this object that has it.
    bool SendMessage(std::string_view name, const MessageArg& arg = {});

private:
    friend class Scene;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
        for (int i = 0, n = childObjectCount(); i < n; ++i) childObject(i)->CollectInChildren<T>(out, includeInactive);
    }

    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component, uint8_t phases);
    void TellUiChanged() const;
    void RefreshHierarchyActive();
    void RefreshComponents();

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool templateCopy_ = false;
    bool uiElement_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

inline void Component::UiChanged() const {
    if (gameObject_) gameObject_->UiChanged();
}

} // namespace engine

#include "engine/core/Transform.h"
