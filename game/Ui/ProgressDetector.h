#pragma once
// The skill check: a needle sweeps a half dial in which a random zone is marked; releasing the hold
// button with the needle inside the zone succeeds.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

#include <string>

namespace engine {
class CameraImpulseSource;
class Image;
class Text;
} // namespace engine
namespace Quarn::Controller {
class TopDownController;
}

namespace Quarn::Ui {

class InteractivrUI;

class ProgressDetector : public engine::Component {
public:
    engine::Ref<engine::Image> Pointer;
    // Radial fills over the needle's half turn: to the zone's upper and lower bound.
    engine::Ref<engine::Image> DetectorAreaIn;
    engine::Ref<engine::Image> DetectorBackground;
    engine::Ref<engine::Image> DetectorAreaOut;
    engine::Ref<engine::Text> SuccessText;
    engine::Ref<engine::Text> FailText;
    std::string EnterProgressDetectorSound;
    float EnterProgressDetectorSoundVolume = 1;
    std::string SuccessSound;
    float SuccessSoundVolume = 1;
    std::string FailSound;
    float FailSoundVolume = 1;
    engine::Ref<engine::CameraImpulseSource> impulseSource;
    engine::Vector3 ImpulseVelocity;
    float DetectorAngle = 0;
    float DetectorProbability = 0;
    // Seconds of the needle's whole sweep.
    float DetectorTime = 1.5f;
    // A check is on screen, from its start until a second after its end.
    bool Detectoring = false;
    bool Checked = false;

    void StartDetector(Controller::TopDownController* topDownController);
    // Decides the running check; true on success. False without effect once decided.
    bool Confirm();
    void ShowSuccess();
    void ShowFail();
    void Init();

    // For the screen and tests: the needle's angle (90 down to -90) and the zone, as sweep fractions.
    float CurAngleOf() const { return CurAngle; }
    float ZoneMin() const { return CurRandomAreaMin; }
    float ZoneMax() const { return CurRandomAreaMax; }

protected:
    void Start() override;

private:
    engine::Routine Sweep();
    engine::Routine FadeOut();
    void SetNeedle(float degrees);
    void ShowCaption(engine::Text* caption);

    float CurAngle = 90;
    float CurRandomAreaMax = 0;
    float CurRandomAreaMin = 0;
    engine::Ref<InteractivrUI> interactivrUI;
    engine::Ref<Controller::TopDownController> topDownController;
    engine::Tween SuccessTextMoveY;
    engine::Tween SuccessTextFadeIn;
};

} // namespace Quarn::Ui
