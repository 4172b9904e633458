/*
 * Kinds of creature, numbered in the order of ReadCreature's choice list.
 */
#pragma once

namespace Quarn::Ai {

enum class AICharacterType { Dinosaur = 0, Human = 1, Animal = 2 };

} // namespace Quarn::Ai
