/*
 * Numbers the upgrade kinds; each value is also the position of its name in kIntensifyTypeNames,
 * so the two must change together.
 */
#pragma once

namespace Quarn::Intensify {

enum class IntensifyType { TowerAddAttack = 0, TowerAddArmor = 1, TowerAdd = 2 };

} // namespace Quarn::Intensify
