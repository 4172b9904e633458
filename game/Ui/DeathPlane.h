#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class Image;
class Text;
} // namespace engine

namespace Quarn::Ui {

// The death screen: fades to black after a delay, then shows the death text and a blinking restart
// button. What the button does is wired by the level (the scene loader's reload).
class DeathPlane : public engine::Component {
public:
    float ShowTime = 2;
    float DelayTime = 1;
    engine::Ref<engine::Text> DeathText;
    engine::Ref<engine::Text> Deathdetails;
    engine::Ref<engine::Text> DeathDay;
    engine::Ref<engine::Button> ReGameButton;
    engine::Ref<engine::Text> ReGameButtonText;

    void ShowDeathPlane();
    // Takes the screen away again, as it was before it was shown (the player was revived).
    void HideDeathPlane();
    void ReStartGame() {}

    engine::Image* PlaneImage() const { return Plane.Get(); }

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;

private:
    void TakePlane();

    engine::Tween PlaneShow;
    engine::Tween ReStarthShow;
    engine::Ref<engine::Image> Plane;
};

} // namespace Quarn::Ui
