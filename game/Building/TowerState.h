/*
 * Gives a tower's two states fixed values; TowerBuilding starts in Idle.
 */
#pragma once

namespace Quarn::Building {

enum class TowerState { Attack = 0, Idle = 1 };

} // namespace Quarn::Building
