#pragma once
#include "app/Options.h"

#include <string>

namespace holdout {

// Runs the default level without window or sound; returns the summary line.
std::string RunHeadless(const Options& options);
// Loads the default level as build index 0.
void RegisterScenes();

} // namespace holdout
