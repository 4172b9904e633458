#pragma once
// The level's record of what the player sets out with, read from the player's props file and checked
// against the backpack's starting items when the level loads.
#include "engine/core/Scene.h"
#include "game/Item/PlayerPropsDB.h"

namespace Quarn::Item {

class PlayerProps final : public engine::SceneService {
public:
    explicit PlayerProps(engine::Scene&) {}

    PlayerPropsDB props;
};

} // namespace Quarn::Item
