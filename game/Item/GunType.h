/*
 * Gun kinds; each value equals its name's index in kGunTypes.
 */
#pragma once

namespace Quarn::Item {

enum class GunType { AssaultRifle = 0, Shotgun = 1, Pistol = 2, Rifle = 3, MachineGun = 4, Submachine = 5 };

} // namespace Quarn::Item
