#pragma once
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Quarn::Ui {

// Fades and scales a set of UI elements, and hides its own object when the first of those tweens ends.
class AnimatorUi : public engine::Component {
public:
    bool OpenFadeInFadeOut = true;
    // Loops of each fade tween; -1 loops for ever.
    int Loop = 1;
    engine::Easing ease;
    float FadeTime = 1;
    std::vector<engine::Ref<engine::Image>> Images;
    std::vector<engine::Ref<engine::Text>> TextMeshs;
    bool OpenScaleAnimation = false;
    engine::Vector3 ScaleVector3 = engine::Vector3::One();
    int ScaleLoop = 1;
    engine::Easing ScaleEase;
    float ScaleTime = 1;
    std::vector<engine::Ref<engine::Image>> ScaleImages;
    std::vector<engine::Ref<engine::Text>> ScaleTextMeshs;

    // Runs the enabled animations again from the beginning.
    void ReStart();
    void Fade();
    void DoScaleAnimation();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override { ReStart(); }

private:
    void FadeOut(engine::Graphic& g);
    void ScaleTo(engine::Transform& t);
    void Hide();
};

} // namespace Quarn::Ui
