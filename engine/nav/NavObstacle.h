#pragma once
// A navigation obstacle owned by an object: while the object is active and the component enabled, its box
// or upright cylinder carves the navigation mesh, and agents path around it. Deactivating the object (a
// pooled copy going back), disabling the component or destroying the object takes the obstacle away.
//
// The obstacle is added at the next navigation step (or NavWorld::FlushObstacles) after it is enabled, so
// that code adding the component can set its shape first. The shape is placed from the object's
// transform when the obstacle is added: `center` is in the object's
// local space and the sizes are scaled by its scale; a box turns with the object's yaw. An obstacle that
// moves afterwards keeps carving where it was until Refresh. Enabled before the mesh is built, it carves
// when the mesh is built. The tiles it touches are rebuilt over the next navigation steps (a few per
// frame), or at once with NavWorld::FlushObstacles.
#include "engine/core/Component.h"
#include "engine/nav/NavTypes.h"

namespace engine {

class NavWorld;

enum class NavObstacleShape { Box, Cylinder };

class NavObstacle final : public Component {
public:
    NavObstacleShape shape = NavObstacleShape::Box;
    // Centre of the box, or of the cylinder's base, in the object's local space.
    Vector3 center;
    Vector3 size{1, 1, 1}; // box: full size along the object's axes
    float radius = 0.5f;   // cylinder
    float height = 2.0f;   // cylinder

    // Whether the obstacle is in the mesh (a refused one, too big or one too many, is not).
    bool isCarving() const { return id_ != 0; }
    // Takes the obstacle out and puts it back where the object now stands, with the current sizes.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    void Carve();
    void Uncarve();

    NavWorld* world_ = nullptr;
    NavObstacleId id_ = 0;
};

} // namespace engine
