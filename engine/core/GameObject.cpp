/*
 * Decides when components wake, go live and go quiet as their object's state changes. SetActive
 * works out the hierarchy state and carries it down to the children. At each object
 * RefreshComponents compares the components' flags with what they should be and calls Awake,
 * OnEnable or OnDisable to close the gap. Attach ends in the same refresh, which the scene can put
 * off.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    // The transform is made first and directly, so component 0 is a Transform and Attach has a
    // pointer to give to later ones.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->transform_ = t.get();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::parentObject() const {
    Transform* p = transform_->parent();
    return p ? &p->gameObject() : nullptr;
}

int GameObject::childObjectCount() const { return transform_->childCount(); }

GameObject* GameObject::childObject(int index) const { return &transform_->GetChild(index)->gameObject(); }

void GameObject::SetLayer(int layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    transform_->TellListeners();
}

void GameObject::TellUiChanged() const {
    // Ancestors are counted up too, so a change below an object shows in that object's own
    // version.
    for (Transform* t = transform_; t; t = t->parent_) ++t->uiVersion_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UiChanged();
    RefreshHierarchyActive();
}

void GameObject::RefreshHierarchyActive() {
    const Transform* parent = transform_->parent();
    bool now = activeSelf_ && (parent ? parent->gameObject().activeInHierarchy_ : true);
    // The children's state depends on this flag, so when it has not changed the walk can end here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!now)
        for (auto& c : components_) scene_->Routines().StopAll(c->Id());
    RefreshComponents();
    // Children may be re-parented by the callbacks; walk a copy.
    const std::vector<Transform*> children = transform_->children();
    for (Transform* child : children) child->gameObject().RefreshHierarchyActive();
}

void GameObject::RefreshComponents() {
    if (scene_->Deferring()) {
        scene_->DeferRefresh(*this);
        return;
    }
    // Callbacks may add components: index, don't iterate.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (activeInHierarchy_ && !c->awoken_ && !c->destroying_) {
            // Set before the call, so that a refresh started from within Awake does not wake the
            // component twice.
            c->awoken_ = true;
            c->Awake();
        }
        // Worked out after Awake, which may have disabled the component; it then gets no OnEnable.
        bool shouldLive = activeInHierarchy_ && c->enabled_ && !c->destroying_;
        if (shouldLive && !c->live_) {
            scene_->SetLive(*c, true);
            if (!c->started_) scene_->QueueStart(*c);
            c->OnEnable();
        } else if (!shouldLive && c->live_) {
            scene_->SetLive(*c, false);
            c->OnDisable();
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t phases) {
    // Both pointers must be in place before RefreshComponents, which may run Awake at once.
    component->gameObject_ = this;
    component->transform_ = transform_;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    Scene::ContentsChanged();
    if (raw->marksUiElement_) uiElement_ = true;
    UiChanged();
    scene_->Register(*raw, phases);
    RefreshComponents();
}

bool GameObject::SendMessage(std::string_view name, const MessageArg& arg) {
    bool handled = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // The message goes on to the remaining components even after one has handled it, and
        // disabled ones get it too.
        if (!c->destroying_ && c->OnMessage(name, arg)) handled = true;
    }
    return handled;
}

} // namespace engine
