#pragma once
// The enter trigger on a vehicle: the player walking into its sphere shows the enter panel and makes the
// vehicle the one the enter button acts on; walking out hides the panel again.
#include "engine/core/Component.h"

#include <string>

namespace Quarn::Triger {

class TrigerEnterVehicle : public engine::Component {
public:
    std::string TagName = "Player";

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace Quarn::Triger
