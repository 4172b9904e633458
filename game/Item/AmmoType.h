#pragma once

namespace Quarn::Item {

// Calibre. A gun loads only rounds of its own calibre.
enum class AmmoType { _762mm = 0, _556mm = 1, ShotgunAmmo = 2, _9mm = 3, _45mm = 4, MachineGunAmmo = 5 };

} // namespace Quarn::Item
