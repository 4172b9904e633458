#pragma once
// The card of a tapped creature or companion: name, kind icon, health, damage and attack interval, and
// for a companion the two orders, follow the player and hold this position.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Slider;
class Text;
struct Sprite;
} // namespace engine
namespace Quarn::Ai {
class QAIBase;
}

namespace Quarn::Ui {

class CharacterDetailUi : public engine::Component {
public:
    engine::Ref<engine::Text> CharacterName;
    engine::Ref<engine::Image> CharacterIcon;
    engine::Ref<engine::Text> CharacterHealth, CharacterDamage, CharacterAttackCd, HealthSlideAmount;
    engine::Ref<engine::Slider> HealthSlider;
    const engine::Sprite* HumanIcon = nullptr;
    const engine::Sprite* AnimalIcon = nullptr;
    const engine::Sprite* DinosaurIcon = nullptr;
    engine::Ref<Ai::QAIBase> CurAibase;
    // The row of the two orders; shown only for companions, since an enemy takes no orders.
    engine::Ref<engine::GameObject> CommandGroup;

    void UpdateUi(Ai::QAIBase& qAIBase);
    void FollowPlayer();
    void DefendPosition();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Ui
