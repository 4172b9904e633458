#pragma once
// Templates ("prefabs"): named builders that create a fresh object tree, and Instantiate.
#include "engine/math/Quaternion.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Scene;
class GameObject;
class Transform;

struct Template {
    std::string name;
    // Creates the tree's root (and its children) in the scene and returns the root.
    std::function<GameObject&(Scene&)> build;
};

class TemplateLibrary {
public:
    // Replaces any template of the same name.
    const Template& Add(std::string name, std::function<GameObject&(Scene&)> build);
    const Template* Find(std::string_view name) const;
    size_t Count() const { return templates_.size(); }

private:
    std::map<std::string, Template, std::less<>> templates_;
};

// Builds a copy of the template at a world position and rotation under `parent` (or at the root).
// The whole tree exists before any of its components wake.
GameObject& Instantiate(Scene& scene, const Template& t, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr, bool active = true);

} // namespace engine
