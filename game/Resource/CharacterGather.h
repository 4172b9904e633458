#pragma once
// Rides with the player on a trigger volume and notes in the debug log the resource nodes it walks into.
#include "engine/core/Component.h"

namespace Quarn::Resource {

class CharacterGather : public engine::Component {
public:
    // Entries seen, for the game's summary and tests.
    int NodesEntered = 0;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace Quarn::Resource
