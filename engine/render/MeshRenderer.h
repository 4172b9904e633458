#pragma once
// Draws a mesh with one or more materials at its object's transform. A model is a tree of objects, each
// part carrying its own MeshRenderer with a primitive mesh, so that animation can pose the parts by
// moving their transforms.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : mesh(std::move(mesh)), materials{std::move(material)} {}

    std::shared_ptr<const Mesh> mesh;
    // Material slots; the first one is `material()`.
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    // The ground: drawn first and never culled by its own bounds.
    bool isTerrain = false;

    Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
    void SetMaterial(std::shared_ptr<Material> m);

    // Renderer-side cache of the world matrix, refreshed when the transform's version changes.
    const Matrix4x4& WorldMatrix() const;
    // The mesh's bounding sphere in the world, kept with the world matrix (and the mesh it was taken for).
    struct Sphere {
        Vector3 center;
        float radius = 0;
    };
    const Sphere& WorldBounds() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    mutable Matrix4x4 world_;
    mutable uint64_t worldVersion_ = 0;
    mutable Sphere bounds_;
    mutable uint64_t boundsVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
};

// Adds a child part with a primitive mesh to `parent` (a model under construction).
GameObject& AddPrimitivePart(GameObject& parent, std::string name, PrimitiveType type, Vector3 localPosition,
                             Vector3 localScale, std::shared_ptr<Material> material,
                             Quaternion localRotation = Quaternion::Identity());

} // namespace engine
