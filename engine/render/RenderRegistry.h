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

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<LineRenderer*>& lineRenderers() const { return lines_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<PostProcessVolume*>& volumes() const { return volumes_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<Terrain*>& terrains() const { return terrains_; }

    // Changes whenever a renderer, light, volume, particle system or terrain is added or removed.
    uint64_t version() const { return version_; }

    template <class T> void Add(T& item) {
        List<T>().push_back(&item);
        ++version_;
    }
    template <class T> void Remove(T& item) {
        auto& list = List<T>();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == &item) {
                // Keep registration order: lights and volumes are picked "first registered wins".
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                ++version_;
                return;
            }
    }

private:
    template <class T> std::vector<T*>& List();

    std::vector<MeshRenderer*> meshes_;
    std::vector<LineRenderer*> lines_;
    std::vector<Light*> lights_;
    std::vector<PostProcessVolume*> volumes_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Terrain*> terrains_;
    uint64_t version_ = 1;
};

template <> inline std::vector<MeshRenderer*>& RenderRegistry::List<MeshRenderer>() {
    return meshes_;
}
template <> inline std::vector<LineRenderer*>& RenderRegistry::List<LineRenderer>() {
    return lines_;
}
template <> inline std::vector<Light*>& RenderRegistry::List<Light>() {
    return lights_;
}
template <> inline std::vector<PostProcessVolume*>& RenderRegistry::List<PostProcessVolume>() {
    return volumes_;
}
template <> inline std::vector<ParticleSystem*>& RenderRegistry::List<ParticleSystem>() {
    return particles_;
}
template <> inline std::vector<Terrain*>& RenderRegistry::List<Terrain>() {
    return terrains_;
}

} // namespace engine
