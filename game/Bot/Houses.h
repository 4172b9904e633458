#pragma once
// The autoplayer's way in and out of the level's houses. A house is walled all round but for its door in
// the front wall, so a walk between a spot inside a house and one outside it goes through that door: to
// a point in front of it, then straight through the doorway to a point just inside (or the other way).
// A closed door on the way is opened with the door button, as a player does (see AutoPlayer).
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <vector>

namespace engine {
class Scene;
class Transform;
} // namespace engine
namespace Quarn::CanInteractive {
class Door;
}

namespace Quarn::Bot {

class Houses {
public:
    // Finds the houses of the scene (every door's parent object whose inside is a trigger box) when the
    // scene is not the one looked at last.
    void Bind(engine::Scene& scene);

    // Where to walk next on the way from `at` to `goal`: `goal` itself when no wall stands between, else
    // the next point of the way through a door. A closed door the way must pass is given in `knock`.
    engine::Vector3 Way(engine::Vector3 at, engine::Vector3 goal, CanInteractive::Door** knock = nullptr) const;
    // Whether `at` is inside a house.
    bool Inside(engine::Vector3 at) const { return Around(at) != nullptr; }

private:
    struct House {
        engine::Ref<engine::Transform> frame;
        engine::Ref<CanInteractive::Door> door;
        // Half the inside's width (local x) and depth (local z), and the door's place on local z.
        float halfWidth, halfDepth, doorZ;
    };

    const House* Around(engine::Vector3 at) const;

    engine::Scene* scene_ = nullptr;
    std::vector<House> houses_;
};

} // namespace Quarn::Bot
