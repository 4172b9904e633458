#include "game/Ui/CombatText.h"

#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

namespace Quarn::Ui {

void CombatText::TextStart(const std::string& text, engine::Color textColor, float TextSize) {
    engine::Text* label = Text.Get();
    if (!label) return;
    label->SetText(text);
    label->SetColor(textColor);
    label->SetFontSize(TextSize);
    auto& tweens = engine::TweenManager::Of(scene());
    engine::Transform& rect = label->transform();
    tweens.KillTweensOf(rect);
    // A height in the parent's space over what the label belongs to, not an offset from where it appeared.
    const float height = BaseHeight + engine::Random::Range(YRandomTransform.x, YRandomTransform.y);
    engine::Ref<engine::GameObject> self(gameObject());
    tweens.LocalMoveY(rect, height, Time).SetEase(YMoveEase).OnComplete([self] {
        if (engine::GameObject* go = self.Get()) go->SetActive(false);
    });
}

} // namespace Quarn::Ui
