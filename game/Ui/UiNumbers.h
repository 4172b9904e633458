#pragma once
// How the screens write numbers: whole numbers truncated toward zero, or floats in their shortest form.
#include <string>

namespace Quarn::Ui {

// 12.5 → "12.5", 3 → "3", 0.1f → "0.1".
std::string ShortFloat(float value);
// 123.9 → "123", -0.5 → "0".
std::string WholeNumber(float value);

} // namespace Quarn::Ui
