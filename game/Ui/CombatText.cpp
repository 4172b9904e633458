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
    // An absolute height in the parent's space, not an offset from where the label appeared.
    float height = engine::Random::Range(YRandomTransform.x, YRandomTransform.y);
    engine::Ref<engine::GameObject> self(gameObject());
    tweens.LocalMoveY(rect, height, Time).SetEase(YMoveEase).OnComplete([self] {
        if (engine::GameObject* go = self.Get()) go->SetActive(false);
    });
}

} // namespace Quarn::Ui
