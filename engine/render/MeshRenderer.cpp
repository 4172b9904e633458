/*
 * Caches a mesh's world matrix and bounding sphere against the transform's version number, so a
 * query on a still object costs a comparison or two, and lists the renderer in the scene's
 * registry from OnEnable to OnDisable. WorldBounds builds on WorldMatrix, and a free function
 * assembles models from child objects.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
}

const Matrix4x4& MeshRenderer::WorldMatrix() const {
    uint64_t v = transform().Version();
    if (v != worldVersion_) {
        world_ = transform().localToWorldMatrix();
        worldVersion_ = v;
    }
    return world_;
}

const MeshRenderer::Sphere& MeshRenderer::WorldBounds() const {
    const Matrix4x4& world = WorldMatrix();
    // WorldMatrix has just brought worldVersion_ up to date. The mesh pointer is compared too,
    // because `mesh` is public and can be swapped while the transform stands still.
    if (boundsVersion_ != worldVersion_ || boundsMesh_ != mesh.get()) {
        boundsVersion_ = worldVersion_;
        boundsMesh_ = mesh.get();
        // Compared as squares, with one root at the end: axis scales 1, 2 and 3 give 9, so a mesh
        // radius of 0.5 becomes 1.5, enough for the most stretched axis.
        float scale = 0; // the largest axis scale of the matrix
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, world.m[c * 4] * world.m[c * 4] + world.m[c * 4 + 1] * world.m[c * 4 + 1] +
                                        world.m[c * 4 + 2] * world.m[c * 4 + 2]);
        bounds_ = mesh ? Sphere{world.MultiplyPoint3x4(mesh->boundsCenter()), mesh->boundsRadius() * std::sqrt(scale)}
                       : Sphere{world.MultiplyPoint3x4(Vector3::Zero()), 0};
    }
    return bounds_;
}

void MeshRenderer::OnEnable() {
    scene().Service<RenderRegistry>().Add(*this);
}
void MeshRenderer::OnDisable() {
    scene().Service<RenderRegistry>().Remove(*this);
}

GameObject& AddPrimitivePart(GameObject& parent, std::string name, PrimitiveType type, Vector3 localPosition,
                             Vector3 localScale, std::shared_ptr<Material> material,
                             Quaternion localRotation) {
    GameObject& part = parent.scene().CreateObject(std::move(name), &parent.transform());
    part.transform().SetLocalPosition(localPosition);
    part.transform().SetLocalRotation(localRotation);
    part.transform().SetLocalScale(localScale);
    part.AddComponent<MeshRenderer>(Mesh::Primitive(type), std::move(material));
    return part;
}

} // namespace engine
