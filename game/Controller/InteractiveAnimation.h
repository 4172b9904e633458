#pragma once
#include "engine/anim/StateMachineBehaviour.h"

// Marks the interaction state; it has no behaviour of its own.
class InteractiveAnimation : public engine::StateMachineBehaviour {};
