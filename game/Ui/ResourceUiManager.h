#pragma once
#include "engine/math/Vector.h"
#include "engine/pool/ObjectPool.h"
#include "game/Resource/ResourceManager.h"

#include <string>

namespace engine {
struct Sprite;
}

namespace Quarn::Ui {

// Pops short-lived "+N" labels with a resource icon over points of the world.
class ResourceUiManager : public engine::Component {
public:
    // Labels; each carries a ResourceTolipUI. Sits under a screen-space canvas.
    engine::Ref<engine::ObjectPool> TDText;
    static inline ResourceUiManager* Instance = nullptr;

    ResourceUiManager();
    ~ResourceUiManager() override;

    const engine::Sprite* GoldSprite = nullptr;
    const engine::Sprite* WoodSprite = nullptr;
    const engine::Sprite* PowerSprite = nullptr;
    const engine::Sprite* HouseSprite = nullptr;
    // Screen pixels added to the label's position.
    engine::Vector3 Offest;

    // Shows `content` with the icon of `resourceType` over `WorldPosition`; it rises 150 pixels over
    // 0.9 s and hides. Nothing shows without a main camera or a label pool.
    void CreateTDText(engine::Vector3 WorldPosition, const std::string& content,
                      Manager::ResourceManager::ResourceType resourceType);
};

} // namespace Quarn::Ui
