/*
 * Places a wall piece against a neighbour by picking one end of each and shifting the whole piece
 * until the two ends meet, then settles it on the terrain. The ends are read as world positions of
 * marker objects, which must move with the piece. A missing marker counts as its wall's own
 * position.
 */
#include "game/Building/BuildingWall.h"

#include "engine/physics/Terrain.h"
#include "game/Manager/GameManager.h"

namespace Quarn::Building {
namespace {

engine::Vector3 At(const engine::Ref<engine::GameObject>& marker, const engine::Transform& fallback) {
    const engine::GameObject* m = marker.Get();
    return m ? m->transform().position() : fallback.position();
}

} // namespace

void BuildingWall::SnapTo(const BuildingWall& other) {
    const engine::Vector3 pl = At(LeftPointer, transform()), pr = At(RightPointer, transform());
    const engine::Vector3 ol = At(other.LeftPointer, other.transform()), orr = At(other.RightPointer, other.transform());
    const float dLL = engine::Vector3::Distance(pl, ol);
    const float dRL = engine::Vector3::Distance(pr, ol);
    const float dLR = engine::Vector3::Distance(pl, orr);
    const float dRR = engine::Vector3::Distance(pr, orr);
    // With markers one unit either side of centre, this piece at x 5 and the other at 0, the sums
    // are 12 and 8, so the right end at 1 is the anchor.
    const engine::Vector3 anchor = dLL + dRL <= dLR + dRR ? ol : orr;

    transform().SetPosition(anchor);
    const engine::Ref<engine::GameObject>& own = dLL < dRL ? LeftPointer : RightPointer;
    // The marker is read again after the first move, so the shift is exactly what it still lacks.
    transform().SetPosition(transform().position() + (anchor - At(own, transform())));

    const Manager::GameManager* game = Manager::GameManager::Instance;
    const engine::GameObject* ground = game ? game->CurTerrain.Get() : nullptr;
    if (const engine::Terrain* terrain = ground ? ground->GetComponent<engine::Terrain>() : nullptr) {
        engine::Vector3 p = transform().position();
        p.y = terrain->SampleHeight(p);
        transform().SetPosition(p);
    }
}

} // namespace Quarn::Building
