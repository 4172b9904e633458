/*
 * Enabling only joins the world's list and raises a flag; the world calls Carve later, and the id
 * it stores is what Uncarve hands back. A zero id means nothing to remove. NavWorld also resets
 * the id itself when it rebuilds.
 */
#include "engine/nav/NavObstacle.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

void NavObstacle::OnEnable() {
    world_ = &scene().Service<NavWorld>();
    world_->owned_.push_back(this);
    // Carved at the next navigation step, once whoever enabled it has set its shape.
    world_->obstaclesWaiting_ = true;
}

void NavObstacle::OnDisable() {
    // Already null if the world was destroyed first: its destructor clears this pointer.
    if (!world_) return;
    Uncarve();
    auto& owned = world_->owned_;
    owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
    world_ = nullptr;
}

void NavObstacle::Refresh() {
    if (!world_) return;
    Uncarve();
    Carve();
}

void NavObstacle::Carve() {
    // The world calls this on its whole list, so an obstacle already carved must not be added
    // twice.
    if (!world_ || id_ != 0 || !world_->IsBuilt()) return;
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    const Vector3 at = t.TransformPoint(center);
    if (shape == NavObstacleShape::Box) {
        const Vector3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                           std::fabs(size.z * scale.z) * 0.5f};
        id_ = world_->AddBoxObstacle(at, half, t.eulerAngles().y);
    } else {
        // Stays round under uneven scale by taking the larger: 0.5 at x 2, z 3 gives 1.5.
        const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        id_ = world_->AddCylinderObstacle(at, r, height * std::fabs(scale.y));
    }
    // Still zero, so it is tried again whenever the world next carves waiting obstacles.
    if (id_ == 0) Log::Warning("navigation obstacle refused on " + gameObject().name());
}

void NavObstacle::Uncarve() {
    if (id_ == 0) return;
    if (world_ && world_->IsBuilt()) world_->RemoveObstacle(id_);
    id_ = 0;
}

} // namespace engine
