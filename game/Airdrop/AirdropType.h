/*
 * Names the drop kinds, numbered from zero to index per-kind arrays.
 */
#pragma once

namespace Quarn::Airdrop {

enum class AirdropType { Vehicle = 0, Weaponbox = 1, Mecha = 2, Mercenaries = 3, Revive = 4 };

inline constexpr int kAirdropTypeCount = 5;

} // namespace Quarn::Airdrop
