/*
 * Drives a scene's objects through one frame at a time, using a list of components for each update
 * phase. Destruction is only queued while a frame runs: FlushDestroyed, near the end of Step,
 * makes the callbacks, frees the memory and compacts the lists, so a pass can hold raw pointers
 * and slot indices. Trees marked to survive a load leave through ReleaseSurvivors and enter the
 * next scene through AdoptSurvivors. The current scene and the contents version are shared by all
 * scenes.
 */
#include "engine/core/Scene.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {
namespace {
Scene* g_current = nullptr;
// One counter for all scenes, so a change in one scene also outdates results remembered for
// another.
uint64_t g_contentsVersion = 1;
}

uint64_t Scene::ContentsVersion() { return g_contentsVersion; }
void Scene::ContentsChanged() { ++g_contentsVersion; }

// previousCurrent_ reads g_current before the body replaces it, which lets the destructor hand the
// role back.
Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)), buildIndex_(buildIndex), previousCurrent_(g_current) {
    g_current = this;
}

Scene::~Scene() {
    // Components go first (they may still talk to services as they leave), then the services.
    buildDepth_ = 0;
    // A copy, because callbacks during the teardown may add or remove roots.
    const std::vector<Transform*> roots = roots_;
    for (Transform* root : roots) TearDown(root->gameObject());
    for (auto& list : phases_) list.clear();
    // Memory goes only after every tree has been torn down, so a callback can still reach objects
    // of other trees.
    objects_.clear();
    // Services are then popped newest first. One that asks for another in its constructor is
    // stored after it, and so leaves before it.
    roots_.clear();
    while (!services_.empty()) services_.pop_back();
    ContentsChanged();
    if (g_current == this) g_current = previousCurrent_;
}

Scene* Scene::Current() { return g_current; }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    ContentsChanged();
    // Refers to the heap object, so it stays good when objects_ grows and moves its pointers.
    GameObject& go = *objects_.back();
    Transform& t = go.transform();
    if (parent) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
    } else {
        roots_.push_back(&t);
    }
    // Runs after the link to the parent or the root list is made, because the object's active
    // state depends on its place in the hierarchy.
    go.RefreshHierarchyActive();
    return go;
}

// Bit p of the mask stands for phase p. With phases 5 (binary 101) the component joins lists 0 and
// 2, and its slot in each is the list's size before the push.
void Scene::Register(Component& component, uint8_t phases) {
    component.phases_ = phases;
    for (int p = 0; p < Component::kPhaseCount; ++p)
        if (phases & (1 << p)) {
            component.phaseSlot_[p] = static_cast<uint32_t>(phases_[p].size());
            phases_[p].push_back({&component, component.live_});
        }
}

// Blanks the entries instead of erasing them: the other components' slots stay right and a pass in
// progress keeps its count. RunPhase tests the live flag first, so it does not follow the null
// pointer. With the mask cleared, a second call blanks nothing.
void Scene::Unregister(Component& component) {
    for (int p = 0; p < Component::kPhaseCount; ++p)
        if (component.phases_ & (1 << p)) phases_[p][component.phaseSlot_[p]] = {nullptr, false};
    component.phases_ = 0;
    componentsDirty_ = true;
}

// The flag is kept in the component and in its phase entries. Both must change together, since
// RunPhase reads the entry and RunStarts the component.
void Scene::SetLive(Component& component, bool live) {
    component.live_ = live;
    component.gameObject().UiChanged();
    for (int p = 0; p < Component::kPhaseCount; ++p)
        if (component.phases_ & (1 << p)) phases_[p][component.phaseSlot_[p]].live = live;
}

void Scene::QueueStart(Component& component) {
    if (component.inStartQueue_) return;
    component.inStartQueue_ = true;
    startQueue_.push_back(Ref<Component>(component));
}

void Scene::DeferRefresh(GameObject& object) { deferred_.push_back(Ref<GameObject>(object)); }

// Erasing keeps the order of the other roots, which searches follow. A transform that is not a
// root is ignored.
void Scene::RemoveRoot(Transform& t) {
    auto it = std::find(roots_.begin(), roots_.end(), &t);
    if (it != roots_.end()) roots_.erase(it);
    ContentsChanged();
}

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) { ++scene_.buildDepth_; }

Scene::BuildScope::~BuildScope() {
    // Inner scopes only lower the depth: with two nested it goes from 2 to 1, then to 0, where the
    // waiting objects are refreshed.
    if (--scene_.buildDepth_ > 0) return;
    // Awake may create more objects; they join the end of the list.
    for (size_t i = 0; i < scene_.deferred_.size(); ++i) {
        GameObject* go = scene_.deferred_[i].Get();
        if (go) go->RefreshComponents();
    }
    scene_.deferred_.clear();
}

// The whole tree is marked at once, so a later call for a child returns early and is not queued
// again. The memory stays valid until FlushDestroyed.
void Scene::Destroy(GameObject& object) {
    if (object.destroying_) return;
    object.transform().VisitDepthFirst([](Transform& t) {
        t.gameObject().destroying_ = true;
        t.gameObject().UiChanged();
        return true;
    });
    destroyObjects_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    // A transform cannot be removed alone; it goes with its object.
    if (component.destroying_ || dynamic_cast<Transform*>(&component)) return;
    component.destroying_ = true;
    component.gameObject().UiChanged();
    destroyComponents_.push_back(&component);
}

void Scene::RunStarts() {
    // Start may enable further components; they are started in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (!c) continue;
        // Cleared before the checks, so a component that was disabled before its turn can be
        // queued again when it is enabled.
        c->inStartQueue_ = false;
        if (c->started_ || !c->live_) continue;
        // Set before the call, so a component that queues itself again from Start is not started
        // twice.
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void Scene::RunPhase(int phase, void (Component::*call)()) {
    // Components added during the pass join the next one (they have not started yet anyway). By index: the
    // list may grow, and move, while we walk it.
    const std::vector<PhaseEntry>& list = phases_[phase];
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, because the call may move the list's memory. It is read only when its turn
        // comes, so a component disabled or unregistered earlier in the pass is skipped.
        const PhaseEntry e = list[i];
        if (e.live && e.component->started_) (e.component->*call)();
    }
}

void Scene::Step(float unscaledDelta) {
    Time::BeginFrame(unscaledDelta);
    const float dt = Time::DeltaTime();
    MainThreadQueue::Drain();
    // By index: a hook (a click handler starting a tween, say) may create a service while we iterate.
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->BeginFrame(dt);
    RunStarts();

    const float fixedDt = Time::FixedDeltaTime();
    fixedAccumulator_ += dt;
    int steps = 0;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried to the
    // next frame. The test for a positive step prevents an endless loop at zero.
    while (fixedAccumulator_ >= fixedDt && fixedDt > 0) {
        fixedAccumulator_ -= fixedDt;
        // With a limit of 8, the ninth round runs no step and drops the whole backlog, so
        // simulated time falls behind instead of piling up.
        if (++steps > maxFixedSteps_) {
            fixedAccumulator_ = 0;
            break;
        }
        Time::SetInFixedStep(true);
        RunPhase(Component::kFixedUpdatePhase, &Component::FixedUpdate);
        for (size_t i = 0; i < services_.size(); ++i) services_[i].second->FixedStep(fixedDt);
        Time::SetInFixedStep(false);
    }

    RunPhase(Component::kUpdatePhase, &Component::Update);
    routines_.Resume();
    // Separate loops, so every service has finished AfterUpdate before the first one animates.
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->AfterUpdate(dt);
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->Animate(dt);
    RunPhase(Component::kLateUpdatePhase, &Component::LateUpdate);
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->AfterLateUpdate(dt);
    FlushDestroyed();
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->EndFrame();
}

// Makes the leaving callbacks for a tree but frees nothing; the caller does that. The first walk
// disables everything before the second calls OnDestroy, so no component in the tree is still live
// by then.
void Scene::TearDown(GameObject& object) {
    // Children first leave the hierarchy with their parent; every component is told once.
    object.transform().VisitDepthFirst([this](Transform& t) {
        GameObject& go = t.gameObject();
        go.destroying_ = true;
        go.UiChanged();
        for (auto& c : go.components_) {
            // Stopped before OnDisable, so a sequence cannot resume on a component that is
            // leaving.
            routines_.StopAll(c->Id());
            if (c->live_) {
                SetLive(*c, false);
                c->OnDisable();
            }
        }
        return true;
    });
    object.transform().VisitDepthFirst([](Transform& t) {
        for (auto& c : t.gameObject().components_) {
            if (c->awoken_ && !c->destroying_) {
                c->destroying_ = true;
                c->OnDestroy();
            }
            c->destroying_ = true;
        }
        return true;
    });
}

void Scene::FlushDestroyed() {
    if (destroyObjects_.empty() && destroyComponents_.empty()) return;
    ContentsChanged();

    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!destroyComponents_.empty()) {
        std::vector<Component*> batch;
        // Swapping leaves an empty queue for requests made by the callbacks, and the outer loop
        // takes them in its next round. Objects they queue are handled by the second loop of this
        // same flush.
        batch.swap(destroyComponents_);
        for (Component* c : batch) {
            GameObject& owner = c->gameObject();
            if (owner.destroying_) continue;  // goes with its object
            routines_.StopAll(c->Id());
            if (c->live_) {
                SetLive(*c, false);
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            // Must come before the erase, which frees the component and would leave its phase
            // entries dangling.
            Unregister(*c);
            auto& list = owner.components_;
            list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
            componentsDirty_ = true;
        }
    }

    while (!destroyObjects_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(destroyObjects_);
        // Freed only when the whole batch has been torn down, so callbacks can still reach the
        // other objects in it.
        std::vector<GameObject*> doomed;
        for (GameObject* go : batch) {
            TearDown(*go);
            go->transform().VisitDepthFirst([&](Transform& t) {
                doomed.push_back(&t.gameObject());
                return true;
            });
            go->transform().DetachFromParent();
        }
        for (GameObject* go : doomed)
            for (auto& c : go->components_) Unregister(*c);
        // Sorted for the binary search, so a single pass over objects_ removes them all and keeps
        // the others in order.
        std::sort(doomed.begin(), doomed.end());
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [&](const std::unique_ptr<GameObject>& p) {
                                          return std::binary_search(doomed.begin(), doomed.end(), p.get());
                                      }),
                       objects_.end());
        componentsDirty_ = true;
    }

    if (componentsDirty_) {
        // Closes the gaps in place, which is possible here because no pass is running. From [A,
        // null, C], C moves from slot 2 to slot 1 and its stored slot follows; without that,
        // Unregister and SetLive would write to the wrong entry.
        for (int p = 0; p < Component::kPhaseCount; ++p) {
            std::vector<PhaseEntry>& list = phases_[p];
            size_t kept = 0;
            for (const PhaseEntry& e : list)
                if (e.component) {
                    e.component->phaseSlot_[p] = static_cast<uint32_t>(kept);
                    list[kept++] = e;
                }
            list.resize(kept);
        }
        componentsDirty_ = false;
    }
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    Transform* root = &object.transform();
    while (root->parent()) root = root->parent();
    Ref<GameObject> ref(root->gameObject());
    if (std::find(survivors_.begin(), survivors_.end(), ref) == survivors_.end()) survivors_.push_back(ref);
}

Scene::Carried Scene::ReleaseSurvivors() {
    Carried carried;
    std::vector<GameObject*> moving;
    for (const Ref<GameObject>& ref : survivors_) {
        GameObject* root = ref.Get();
        // A tree destroyed, or hung under another object since, stays behind.
        if (!root || root->IsDestroying() || root->transform().parent()) continue;
        // The flag is read before SetActive clears it, so AdoptSurvivors can restore it.
        carried.roots.emplace_back(root, root->activeSelf());
        root->SetActive(false);
        root->transform().VisitDepthFirst([&](Transform& t) {
            moving.push_back(&t.gameObject());
            return true;
        });
        RemoveRoot(root->transform());
    }
    survivors_.clear();
    if (moving.empty()) return carried;
    for (GameObject* go : moving)
        for (auto& c : go->components_) {
            routines_.StopAll(c->Id());
            // Read first, because Unregister resets the mask.
            const uint8_t phases = c->phases_;
            Unregister(*c);
            carried.components.emplace_back(c.get(), phases);
        }
    componentsDirty_ = true;
    std::sort(moving.begin(), moving.end());
    // Moving the owners out leaves nulls in objects_, which the next statement removes.
    for (auto& owned : objects_)
        if (std::binary_search(moving.begin(), moving.end(), owned.get())) carried.objects.push_back(std::move(owned));
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    // Between two scenes these objects belong to none, so nothing may ask for their scene until
    // AdoptSurvivors sets it.
    for (auto& owned : carried.objects) owned->scene_ = nullptr;
    return carried;
}

void Scene::AdoptSurvivors(Carried carried) {
    ContentsChanged();
    for (auto& owned : carried.objects) {
        owned->scene_ = this;
        objects_.push_back(std::move(owned));
    }
    // Slots from the old scene mean nothing here. Register gives new ones at the end of each list,
    // so survivors update after the components already registered.
    for (auto& [component, phases] : carried.components) Register(*component, phases);
    for (auto& [root, active] : carried.roots) {
        roots_.push_back(&root->transform());
        survivors_.push_back(Ref<GameObject>(*root));
        // Reactivated only now, when all carried objects and components belong to this scene, so
        // their callbacks find the new one.
        root->SetActive(active);
    }
}

void Scene::NotifyApplicationQuit() {
    // Components added by a handler are not told; those destroyed by one are skipped.
    std::vector<Ref<Component>> awake;
    for (const auto& go : objects_)
        for (const auto& c : go->components_)
            if (c->awoken_ && !c->destroying_) awake.emplace_back(*c);
    for (const Ref<Component>& ref : awake)
        if (Component* c = ref.Get(); c && !c->destroying_) c->OnApplicationQuit();
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (Transform* root : roots_) {
        GameObject* found = nullptr;
        root->VisitDepthFirst([&](Transform& t) {
            // Returning false only skips a transform's children, not the rest of the walk, so
            // found is tested on each visit.
            if (found || !t.gameObject().activeInHierarchy()) return false;
            if (t.gameObject().CompareTag(tag)) found = &t.gameObject();
            return !found;
        });
        if (found) return found;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (Transform* root : roots_)
        root->VisitDepthFirst([&](Transform& t) {
            if (!t.gameObject().activeInHierarchy()) return false;
            if (t.gameObject().CompareTag(tag)) out.push_back(&t.gameObject());
            return true;
        });
    return out;
}

GameObject* Scene::Find(std::string_view path) const {
    // For "Root/Arm/Hand" the slash is at 4: "Root" selects the root and "Arm/Hand" is searched
    // below it. Roots sharing a name are tried in turn.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (Transform* root : roots_) {
        if (root->gameObject().name() != rootName || !root->gameObject().activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return &root->gameObject();
        if (Transform* t = root->Find(path.substr(slash + 1)); t && t->gameObject().activeInHierarchy())
            return &t->gameObject();
    }
    return nullptr;
}

} // namespace engine
