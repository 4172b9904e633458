/*
 * Stores named builders and runs them to stamp out object trees. Instantiate holds a BuildScope
 * while it builds, places and, if asked, deactivates the new root.
 */
#include "engine/core/Template.h"

#include "engine/core/Scene.h"

namespace engine {

const Template& TemplateLibrary::Add(std::string name, std::function<GameObject&(Scene&)> build) {
    Template t{name, std::move(build)};
    auto [it, inserted] = templates_.insert_or_assign(std::move(name), std::move(t));
    return it->second;
}

const Template* TemplateLibrary::Find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

GameObject& Instantiate(Scene& scene, const Template& t, Vector3 position, Quaternion rotation, Transform* parent,
                        bool active) {
    Scene::BuildScope scope(scene);
    GameObject& root = t.build(scene);
    root.MarkTemplateCopy();
    // Parenting comes first because the next call turns the world pose into local values using the
    // parent; in the other order the parent would shift the placed root.
    if (parent) root.transform().SetParent(parent, false);
    root.transform().SetPositionAndRotation(position, rotation);
    if (!active) root.SetActive(false);
    return root;
}

} // namespace engine
