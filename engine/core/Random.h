#pragma once
// The one random source of the game. Seedable, so that a seed and the same inputs replay a game.
// Whole-number draws exclude the upper bound; float draws include both ends.
#include "engine/math/Vector.h"

#include <cstdint>
#include <vector>

namespace engine::Random {

void Seed(uint64_t seed);
// A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A float in [min, max].
float Range(float min, float max);
// A float in [0, 1].
float Value();
Vector2 InsideUnitCircle();
Vector3 InsideUnitSphere();

// For tests: the next draws return these values, in order (a whole-number draw takes the value's whole
// part), before the generator is used again.
void Script(std::vector<double> next);
void ClearScript();
size_t ScriptedLeft();

} // namespace engine::Random
