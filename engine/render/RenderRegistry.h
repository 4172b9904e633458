#pragma once
// The scene's drawable components, kept up to date as they are enabled and disabled, so that the
// renderer never walks the whole object tree to find them.
#include "engine/core/Scene.h"

#include <vector>

namespace engine {

class MeshRenderer;
class LineRenderer;
class Light;
class PostProcessVolume;
class ParticleSystem;
class Terrain;

class RenderRegistry : public SceneService {
public:
    explicit RenderRegistry(Scene&) {}

    // In registration order: lights and volumes are picked "first registered wins".
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_.Items(); }
    const std::vector<LineRenderer*>& lineRenderers() const { return lines_.Items(); }
    const std::vector<Light*>& lights() const { return lights_.Items(); }
    const std::vector<PostProcessVolume*>& volumes() const { return volumes_.Items(); }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_.Items(); }
    const std::vector<Terrain*>& terrains() const { return terrains_.Items(); }

    // Changes whenever a renderer, light, volume, particle system or terrain is added or removed.
    uint64_t version() const { return version_; }

    template <class T> void Add(T& item) {
        List<T>().items.push_back(&item);
        ++version_;
    }
    template <class T> void Remove(T& item) {
        auto& list = List<T>();
        for (T*& slot : list.items)
            if (slot == &item) {
                // The gap closes when the list is next read, in one pass: a character hidden with
                // dozens of parts would otherwise shift the whole list once for each.
                slot = nullptr;
                ++list.gaps;
                ++version_;
                return;
            }
    }

private:
    template <class T> struct Slots {
        const std::vector<T*>& Items() const {
            if (gaps) {
                std::erase(items, nullptr);
                gaps = 0;
            }
            return items;
        }
        mutable std::vector<T*> items;
        mutable size_t gaps = 0;
    };
    template <class T> Slots<T>& List();

    Slots<MeshRenderer> meshes_;
    Slots<LineRenderer> lines_;
    Slots<Light> lights_;
    Slots<PostProcessVolume> volumes_;
    Slots<ParticleSystem> particles_;
    Slots<Terrain> terrains_;
    uint64_t version_ = 1;
};

template <> inline RenderRegistry::Slots<MeshRenderer>& RenderRegistry::List<MeshRenderer>() {
    return meshes_;
}
template <> inline RenderRegistry::Slots<LineRenderer>& RenderRegistry::List<LineRenderer>() {
    return lines_;
}
template <> inline RenderRegistry::Slots<Light>& RenderRegistry::List<Light>() {
    return lights_;
}
template <> inline RenderRegistry::Slots<PostProcessVolume>& RenderRegistry::List<PostProcessVolume>() {
    return volumes_;
}
template <> inline RenderRegistry::Slots<ParticleSystem>& RenderRegistry::List<ParticleSystem>() {
    return particles_;
}
template <> inline RenderRegistry::Slots<Terrain>& RenderRegistry::List<Terrain>() {
    return terrains_;
}

} // namespace engine
