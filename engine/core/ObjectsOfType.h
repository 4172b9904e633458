#pragma once
// A search by type for callers that look every frame: it walks the scene again only when the scene's
// contents changed (Scene::ContentsVersion), and otherwise filters the components it found last time by
// their active flags, so that it answers exactly what Scene::FindObjectsOfType would, in the same order.
#include "engine/core/Scene.h"

#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class ObjectsOfType {
public:
    // What scene.FindObjectsOfType<T>(includeInactive) gives now.
    std::vector<T*> Find(const Scene& scene, bool includeInactive = false) {
        if (&scene != scene_ || version_ != Scene::ContentsVersion()) {
            scene_ = &scene;
            version_ = Scene::ContentsVersion();
            all_ = scene.FindObjectsOfType<T>(true);
        }
        std::vector<T*> found;
        for (T* c : all_)
            if (!c->IsDestroying() && (includeInactive || c->gameObject().activeInHierarchy()))
                found.push_back(c);
        return found;
    }

private:
    const Scene* scene_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> all_; // every one, active or not, in hierarchy order
};

} // namespace engine
