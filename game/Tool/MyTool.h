#pragma once
#include <memory>

namespace engine {
class GameObject;
class Material;
} // namespace engine

namespace Quarn::Tool {

struct MyTool {
    // Every material slot of every mesh renderer on the object and below it takes `material`; the
    // number of slots stays.
    static void ChangeObjAllMat(engine::GameObject& obj, const std::shared_ptr<engine::Material>& material);
};

} // namespace Quarn::Tool
