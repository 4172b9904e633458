#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <string>

namespace Quarn::Manager {

// The scene's entry point for floating damage numbers.
class CombatTextManager : public engine::Component {
public:
    static inline CombatTextManager* Instance = nullptr;

    CombatTextManager();
    ~CombatTextManager() override;

    // The pool of text objects in the pool manager.
    std::string PoolName = "CombatText";
    engine::Color textColor = engine::Color::White();
    float TextSize = 36;
    // Added to the target's position.
    engine::Vector3 Offest{0, 2, 0};

    // Shows `text` over `transform`. Without the named pool nothing is shown.
    void CreateCombatText(const engine::Transform& transform, const std::string& text);
};

} // namespace Quarn::Manager
