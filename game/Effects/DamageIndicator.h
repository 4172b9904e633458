#pragma once
// Prepares the damage-overlay materials of UI images: each part's image gets a material of its own,
// drawn with `shader` over the part's damage sprite.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class Image;
struct Sprite;
} // namespace engine

class DamageIndicator : public engine::Component {
public:
    struct Part {
        engine::Ref<engine::Image> Target;
        const engine::Sprite* DamagedSprite = nullptr;
    };

    // The name of the UI shader the parts are drawn with ("UI/DamageFrame").
    std::string shader;
    std::vector<Part> parts;

protected:
    void Start() override;
};
