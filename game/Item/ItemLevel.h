#pragma once

namespace Quarn::Item {

// Rarity tier; colours the item's name in slot rows.
enum class ItemLevel { normal = 0, high = 1, veryHigh = 2, highest = 3 };

} // namespace Quarn::Item
