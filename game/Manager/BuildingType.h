#pragma once

namespace Quarn::Manager {

enum class BuildingType {
    Instant = 0,
    // Timed construction is not built: every resource check refuses, without a tip.
    TakeTime = 1,
};

} // namespace Quarn::Manager
