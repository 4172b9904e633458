#pragma once
// The base of everything the player uses by walking up to it and pressing a button: doors, crates and
// dropped items. Its trigger volume (QInteractiveTriger) makes it the player's current interactable; the
// player controller then runs the interaction, timed or at once, and delivers the result of its type.
#include "engine/core/Component.h"
#include "game/CanInteractive/InteractiveType.h"

#include <string>

namespace engine {
class Animator;
struct Template;
} // namespace engine

namespace Quarn::CanInteractive {

class QInteractiveTriger;

class CanInteractive : public engine::Component {
public:
    // Display name: the tip of the timed interaction and the crate panel's title.
    std::string InterativeObjName;
    // Its trigger ignores the player while this is off.
    bool CanInterative = true;
    InteractiveType interactiveType = InteractiveType::Door;
    // The timed interaction has been done; from then on an interaction goes straight to the result.
    bool Complete = false;
    // Given to the player animator's "InteractiveID" when a crate is interacted with.
    int InteractiveID = 0;
    // Seconds of the timed interaction; 0 or less means none.
    float InteractiveCompleteTime = 0;
    // Sound group of the interaction (a door's turn).
    std::string FireSuppressedSound;
    // Volume of a door's sound.
    float Volume = 1;
    // Played besides the skill check's own sound when a check on this object fails; none when empty.
    std::string FailSound;
    float FailSoundVolume = 1;
    engine::Ref<QInteractiveTriger> Triger;
    const engine::Template* TrigerPrefab = nullptr;

    // The object's own reaction to the interact press. The base does nothing.
    virtual void Interactive(engine::Animator* animator);
    // Runs when the object wakes, after its trigger is found.
    virtual void Init() {}
    // Creates a trigger from TrigerPrefab under the object unless it has one.
    void CreateTriger();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
};

} // namespace Quarn::CanInteractive
