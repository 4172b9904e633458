#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"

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
