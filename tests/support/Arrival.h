#pragma once
// The default level begins with the player in the helicopter. Tests of what happens on the ground jump
// first and wait for the landing, as a player does.
#include "engine/core/Scene.h"
#include "game/Other/Parachute.h"
#include "game/Other/Parachuting.h"

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// Presses the jump and runs `step` (one frame each) until the player stands on the ground.
inline void JumpAndLand(engine::Scene& scene, const std::function<void()>& step) {
    auto* jump = scene.FindObjectOfType<Quarn::Other::Parachuting>(true);
    ASSERT_NE(jump, nullptr) << "the level has no jump";
    jump->JumpFly();
    const Quarn::Other::Parachute* chute = jump->parachute.Get();
    ASSERT_NE(chute, nullptr);
    for (int i = 0; i < 3000 && !chute->Landed(); ++i) step();
    ASSERT_TRUE(chute->Landed()) << "the parachute never landed";
}

} // namespace testing_support
