/*
 * Reads a building's three sound group names from a JSON object. Unknown keys fail before the
 * strings are read, so a misspelt key is reported at its own node.
 */
#include "game/Sound/SoundDB.h"

namespace Quarn::Sound {

SoundDB SoundDB::FromJson(const engine::JsonNode& node) {
    if (!node.IsObject()) node.Fail("expected a building sound set object");
    for (const auto& [key, value] : node.Members())
        if (key != "DestorySound" && key != "ReBackSound" && key != "UpLevelSound")
            value.Fail("unknown member; a building sound set has DestorySound, ReBackSound and UpLevelSound");
    return {node.String("DestorySound"), node.String("ReBackSound"), node.String("UpLevelSound")};
}

} // namespace Quarn::Sound
