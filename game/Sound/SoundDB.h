#pragma once
// The sound groups of a building's destruction, take-back and upgrade.
#include "engine/assets/Json.h"

#include <string>

namespace Quarn::Sound {

struct SoundDB {
    std::string DestorySound;
    std::string ReBackSound;
    std::string UpLevelSound;

    // { "DestorySound": "...", "ReBackSound": "...", "UpLevelSound": "..." }; each may be empty.
    static SoundDB FromJson(const engine::JsonNode& node);
};

} // namespace Quarn::Sound
