#pragma once
#include <string>

namespace Quarn::Intensify {

// One upgrade's description. Data only.
struct IntensifyEntry {
    std::string IntensifyDescribe;
};

} // namespace Quarn::Intensify
