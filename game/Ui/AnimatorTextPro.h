#pragma once
#include "engine/ui/Text.h"

namespace Quarn::Ui {

// Makes a text blink for ever.
class AnimatorTextPro : public engine::Component {
public:
    engine::Ref<engine::Text> Source;
    bool OpenFadeInFadeOut = true;
    float FadeTime = 1;

    // Starts the endless blink: the alpha goes to 0 over FadeTime, each loop from where it stood.
    void Fade();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override {
        if (OpenFadeInFadeOut) Fade();
    }
};

} // namespace Quarn::Ui
