/*
 * Gathers the summary of one game into a single JSON object: four values read here, then what the
 * player, wave, base and world helpers add. ordered_json keeps insertion order, so the order of
 * the calls is the order of the output.
 */
#include "game/Level/Summary.h"

#include "engine/core/Time.h"
#include "game/Level/BaseSummary.h"
#include "game/Level/PlayerSummary.h"
#include "game/Level/WorldSummary.h"
#include "game/Spawn/Summary.h"

#include <cmath>

namespace Quarn::Level {

nlohmann::ordered_json Summarize(const engine::Scene& scene, uint64_t seed) {
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["frames"] = engine::Time::FrameCount();
    // Rounded so that the text is the same on every run.
    j["gameSeconds"] = std::round(engine::Time::GameTime() * 1000.0) / 1000.0;
    j["objects"] = scene.ObjectCount();
    AddPlayerSummary(scene, j);
    Spawn::AddWaveSummary(scene, j);
    AddBaseSummary(scene, j);
    AddWorldSummary(scene, j);
    return j;
}

} // namespace Quarn::Level
