#pragma once
#include "engine/core/Component.h"

#include <string>

namespace Quarn::Sound {

// Names the UI's shot sound group for the scene; it plays nothing itself.
class UiMusiceManager : public engine::Component {
public:
    std::string FireSound;
};

} // namespace Quarn::Sound
