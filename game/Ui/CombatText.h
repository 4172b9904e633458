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
    // Lower and upper bound of the final local height, above BaseHeight.
    engine::Vector2 YRandomTransform{1.5f, 2.5f};
    // The local height of what the label belongs to (set by the manager for each label), so that a
    // label over a hill rises over the hill rather than to a height above the world's origin.
    float BaseHeight = 0;
    // Seconds the rise takes.
    float Time = 0.8f;
    engine::Easing YMoveEase = engine::Ease::OutCirc;

    void TextStart(const std::string& text, engine::Color textColor, float TextSize);
};

} // namespace Quarn::Ui
