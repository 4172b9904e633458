#pragma once
// The settings panel: opening it pauses the game (the time scale goes to 0, so everything on game time
// stands still while real time runs on); it steps the resolution down from the one the game started
// with and switches the frame-rate limit.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Screen.h"

namespace engine {
class Text;
}

namespace Quarn::Ui {

class SetUpUi : public engine::Component {
public:
    engine::Ref<engine::Text> Resolution;
    engine::Resolution InitResources;

    // Raised after the resolution or the frame-rate limit changed, so that the choice can be kept.
    engine::EventHook<> ScreenChanged;

    void SwitchSetUp();
    void SwitchFrameLimit(bool Open);
    void SetResolution(int i);
    void ResetResolution();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
};

} // namespace Quarn::Ui
