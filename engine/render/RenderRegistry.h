#pragma once
// The scene's drawable components, kept up to date as they are enabled and disabled, so that the
// renderer never walks the whole object tree to find them.
#include "engine/core/Scene.h"

#include <unordered_map>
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
        if (List<T>().Add(&item)) ++version_;
    }
    template <class T> void Remove(T& item) {
        if (List<T>().Remove(&item)) ++version_;
    }

    // Slots the lists hold, the gaps left by removals and not yet closed included.
    size_t heldSlots() const {
        return meshes_.items.size() + lines_.items.size() + lights_.items.size() + volumes_.items.size() +
               particles_.items.size() + terrains_.items.size();
    }

private:
    // A removal leaves a gap, found through the item's place, and the gaps close in one pass when the list
    // is next read: a character hidden with dozens of parts would otherwise search and shift the whole
    // list once for each. A list nobody reads (a run without a window) closes its gaps once they are as
    // many as the items, so that pooled objects switched on and off do not grow it without end.
    template <class T> struct Slots {
        const std::vector<T*>& Items() const {
            if (gaps) Close();
            return items;
        }
        bool Add(T* item) {
            if (!place.try_emplace(item, items.size()).second) return false;
            items.push_back(item);
            if (gaps > items.size() / 2) Close();
            return true;
        }
        bool Remove(T* item) {
            auto it = place.find(item);
            if (it == place.end()) return false;
            items[it->second] = nullptr;
            place.erase(it);
            ++gaps;
            if (gaps > items.size() / 2) Close();
            return true;
        }
        void Close() const {
            size_t kept = 0;
            for (size_t i = 0; i < items.size(); ++i) {
                T* item = items[i];
                if (!item) continue;
                if (kept != i) {
                    items[kept] = item;
                    place[item] = kept;
                }
                ++kept;
            }
            items.resize(kept);
            gaps = 0;
        }
        mutable std::vector<T*> items;
        mutable std::unordered_map<const T*, size_t> place; // each item's index in `items`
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
