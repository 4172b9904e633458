#pragma once
// A scene owns its objects, runs the frame loop over them and holds its services.
//
// One frame (Step), in order:
//   actions handed over from other threads (MainThreadQueue) → services' BeginFrame (input, UI events) → Start of newly enabled components → fixed steps, as many
//   as the accumulated scaled time asks (FixedUpdate, then services' FixedStep: physics and triggers) →
//   Update → timed sequences resume → services' AfterUpdate (tweens) → services' Animate (animators and
//   their events) → LateUpdate → services' AfterLateUpdate (cameras) → deferred destruction.
// Objects and components may be created or destroyed at any point of the frame: destruction waits for
// the end of the frame, and components created during a pass join the next one.
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class SceneService {
public:
    virtual ~SceneService() = default;
    virtual void BeginFrame(float /*dt*/) {}
    virtual void FixedStep(float /*fixedDt*/) {}
    virtual void AfterUpdate(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual void AfterLateUpdate(float /*dt*/) {}
    // After deferred destruction, once per frame.
    virtual void EndFrame() {}
};

class Scene {
public:
    explicit Scene(std::string name = "Scene", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The most recently constructed scene that still exists.
    static Scene* Current();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame; the object and its children, or one component.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // Runs one frame of `unscaledDelta` real seconds.
    void Step(float unscaledDelta);
    // Maximum fixed steps per frame, so that a long frame cannot snowball.
    void SetMaxFixedSteps(int steps) { maxFixedSteps_ = steps; }

    const std::vector<Transform*>& Roots() const { return roots_; }
    std::vector<Transform*>& MutableRoots() { return roots_; }

    // The first active object with the tag, in hierarchy order.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // An active root object by name, or a path "Root/Child/...".
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Changes whenever an object or component is created or destroyed in any scene, or a transform takes
    // another parent or another place among its siblings: while it stays the same, a search by type finds
    // the same components in the same order (only their active flags may differ).
    static uint64_t ContentsVersion();

    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;

    // Marks an object's whole tree (from its root) to survive scene loads: it moves into the next scene
    // loaded, keeping its state and its place among the roots' order there, and is marked there again.
    void DontDestroyOnLoad(GameObject& object);
    // What a scene load carries from the old scene to the new one (SceneManager).
    struct Carried {
        std::vector<std::unique_ptr<GameObject>> objects;
        std::vector<std::pair<Component*, uint8_t>> components; // with the update phases they take part in
        std::vector<std::pair<GameObject*, bool>> roots;         // with their own active flags
    };
    // Takes the marked trees out of this scene, deactivated so that they leave its services.
    Carried ReleaseSurvivors();
    // Puts carried trees in this scene and reactivates those that were active.
    void AdoptSurvivors(Carried carried);
    // Tells every awake component that the game is quitting.
    void NotifyApplicationQuit();

    RoutineRunner& Routines() { return routines_; }
    TemplateLibrary& Templates() { return templates_; }
    const TemplateLibrary& Templates() const { return templates_; }
    size_t ObjectCount() const { return objects_.size(); }

    // While a build scope is open, objects are created without waking: Awake and OnEnable run, in
    // creation order, when the outermost scope closes, so that a whole tree exists before any of it wakes.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
    };

private:
    friend class GameObject;
    friend class Transform;

    static void ContentsChanged();
    bool Deferring() const { return buildDepth_ > 0; }
    void DeferRefresh(GameObject& object);
    void QueueStart(Component& component);
    void Register(Component& component, uint8_t phases);
    void Unregister(Component& component);
    void SetLive(Component& component, bool live);
    void AddRoot(Transform& t) {
        roots_.push_back(&t);
        ContentsChanged();
    }
    void RemoveRoot(Transform& t);
    void RunStarts();
    void FlushDestroyed();
    void TearDown(GameObject& object);
    void RunPhase(int phase, void (Component::*call)());

    std::string name_;
    int buildIndex_;
    Scene* previousCurrent_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    // Per phase, the components whose class implements it, in creation order (the update order), with
    // whether each is live; null once destroyed, compacted at the end of the frame.
    struct PhaseEntry {
        Component* component;
        bool live;
    };
    std::vector<PhaseEntry> phases_[Component::kPhaseCount];
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> deferred_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    bool componentsDirty_ = false;
    int buildDepth_ = 0;

    double fixedAccumulator_ = 0;
    int maxFixedSteps_ = 8;

    std::vector<Ref<GameObject>> survivors_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> services_;
    RoutineRunner routines_;
    TemplateLibrary templates_;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (Transform* root : roots_)
        if (T* c = root->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Transform* root : roots_) {
        auto part = root->gameObject().GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class T>
T& Scene::Service() {
    if (T* s = FindService<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    services_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    return ref;
}

template <class T>
T* Scene::FindService() const {
    // The same class's type name is one string in one program: its address answers at once, and only a
    // class whose name lives at another address (from another library) needs the names compared.
    const char* name = typeid(T).name();
    for (const auto& [type, service] : services_)
        if (type.name() == name) return static_cast<T*>(service.get());
    for (const auto& [type, service] : services_)
        if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
    return nullptr;
}

// Deferred destruction through the object's own scene.
inline void Destroy(GameObject& object) { object.scene().Destroy(object); }
inline void Destroy(Component& component) { component.scene().Destroy(component); }
inline void DontDestroyOnLoad(GameObject& object) { object.scene().DontDestroyOnLoad(object); }

} // namespace engine
