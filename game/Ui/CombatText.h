#pragma once
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Text.h"

#include <string>

namespace Quarn::Ui {

// A pooled floating damage number: rises to a random height and switches itself off.
class CombatText : public engine::Component {
public:
    engine::Ref<engine::Text> Text;
    // Lower and upper bound of the final local height.
    engine::Vector2 YRandomTransform{1.5f, 2.5f};
    // Seconds the rise takes.
    float Time = 0.8f;
    engine::Easing YMoveEase = engine::Ease::OutCirc;

    void TextStart(const std::string& text, engine::Color textColor, float TextSize);
};

} // namespace Quarn::Ui
