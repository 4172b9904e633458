#pragma once
// The player's interaction screen: the progress bar of a timed interaction with the object's name, a
// blinking hold button that hurries it and brings on skill checks, and the door, search and pickup
// buttons. It sits under the player object.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"
#include "game/CanInteractive/InteractiveType.h"

namespace engine {
class Image;
class Slider;
class Text;
} // namespace engine
namespace Quarn::Controller {
class TopDownController;
}

namespace Quarn::Ui {

class BoxUi;
class ProgressDetector;

class InteractivrUI : public engine::Component {
public:
    InteractivrUI() = default;

    engine::Ref<engine::Slider> ProgressBarSlider;
    engine::Ref<engine::Text> InteractiveTipText;
    float CurInteractiveTime = 0;
    // Time left at the base rate.
    float ResidueTime = 0;
    engine::Ref<engine::GameObject> OpenDoorUi;
    engine::Ref<engine::GameObject> RumageUi;
    engine::Ref<engine::GameObject> PickupUi;
    engine::Ref<ProgressDetector> progressDetector;
    // Bounds of the wait before a skill check may start, seconds.
    engine::Vector2 RandomCheckCd{1, 2};
    float CheckProbability = 0;
    // The hold button's image; blinks while an interaction runs.
    engine::Ref<engine::Image> Press;
    engine::Ref<BoxUi> boxUi;
    float InteractiveRate = 1;
    float CurInteractiveRate = 1;
    bool CanCheck = true;

    // Begins the timed interaction of the player's current interactable.
    void StartInteractive();
    // Cancels it.
    void StopInteractive();
    // The hold button pressed and released.
    void AccelerateInteractive();
    void StopAccelerateInteractive();

    // A timed interaction is running (the bar is shown).
    bool IsInteracting() const { return interacting_; }
    Controller::TopDownController* Controller() const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine Fill();
    engine::Routine CheckWait();
    void SetBar(float value);
    float Bar() const;
    void ShowBar(bool on);
    void SetInteractiveState(int state);
    void EndHold();
    void ShowButtonOf(CanInteractive::InteractiveType type, bool on);

    engine::Ref<Controller::TopDownController> topDownController;
    CanInteractive::InteractiveType curInteractiveType = CanInteractive::InteractiveType::Door;
    bool AccelerateInteractiveing = false;
    engine::Tween tween;
    bool interacting_ = false;
};

} // namespace Quarn::Ui
