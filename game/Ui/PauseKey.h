#pragma once
// The escape key (the phone's back button) during a game: it opens the settings panel, which pauses the
// game, and closes it again, which resumes. While the death screen shows, the game is over and the key is
// left to that screen (which quits with it).
#include "engine/core/Component.h"

namespace Quarn::Ui {

class SetUpUi;

class PauseKey : public engine::Component {
public:
    engine::Ref<SetUpUi> SetUp;
    engine::Ref<engine::GameObject> DeathScreen;

protected:
    void Update() override;
};

} // namespace Quarn::Ui
