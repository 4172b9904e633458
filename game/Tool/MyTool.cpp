/*
 * Overwrites each renderer's slots in place through references, so they all end up sharing the one
 * material instance rather than holding copies.
 */
#include "game/Tool/MyTool.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace Quarn::Tool {

void MyTool::ChangeObjAllMat(engine::GameObject& obj, const std::shared_ptr<engine::Material>& material) {
    for (engine::MeshRenderer* r : obj.GetComponentsInChildren<engine::MeshRenderer>(true))
        for (std::shared_ptr<engine::Material>& slot : r->materials)
            slot = material;
}

} // namespace Quarn::Tool
