#pragma once
// The level's ambience sets: the sound group that carries each kind of surroundings the level has,
// read with its music. The day, night and weather sounds play through the clock; this says which
// surroundings each of those groups is.
#include "engine/core/Scene.h"
#include "game/Manager/AmbientType.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quarn::Manager {

// The kinds by their numbers, as content names them.
inline const std::vector<std::string_view> kAmbientTypeNames = {
    "city_light_rain", "city_heavy_rain",   "city_daytime",     "city_night",
    "Desert",          "jungle_light_rain", "jungle_heavy_rain"};

class AmbientSets final : public engine::SceneService {
public:
    explicit AmbientSets(engine::Scene&) {}

    std::vector<std::pair<AmbientType, std::string>> sets;

    // The sound group of a kind of surroundings; empty when the level has none.
    std::string GroupOf(AmbientType type) const {
        for (const auto& [t, group] : sets)
            if (t == type) return group;
        return "";
    }
};

} // namespace Quarn::Manager
