/*
 * Attachment kinds, assigned by the catalogue's readers rather than parsed from text.
 */
#pragma once

namespace Quarn::Item {

enum class WeaponComponentsType { Magazine = 0, SightingTelescope = 1, Suppressed = 2, Buttstock = 3 };

} // namespace Quarn::Item
