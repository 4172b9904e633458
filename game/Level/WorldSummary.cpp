/*
 * Copies the counters that the clock, airdrop, reward and vehicle managers keep into the summary's
 * JSON. It only reads the scene, and a manager that isn't found leaves its keys out rather than
 * writing zeros.
 */
#include "game/Level/WorldSummary.h"

#include "game/Airdrop/AirdropManager.h"
#include "game/Manager/RewardManager.h"
#include "game/Manager/VehicleManager.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"

#include <cmath>

namespace Quarn::Level {

void AddWorldSummary(const engine::Scene& scene, nlohmann::ordered_json& summary) {
    if (const auto* clock = scene.FindObjectOfType<TimeWeatherManager::TimeWeatherManager>(true)) {
        summary["timeOfDay"] = {{"day", static_cast<int>(clock->CurTime2.x)},
                                {"hour", static_cast<int>(clock->CurTime2.y)},
                                {"minute", static_cast<int>(clock->CurTime2.z)}};
        // Made an object up front, so a run with no weathers yet gives {} and not null.
        nlohmann::ordered_json seen = nlohmann::ordered_json::object();
        for (const auto& [name, count] : clock->weathersSeen) seen[name] = count;
        summary["weathersSeen"] = std::move(seen);
    }
    if (const auto* drops = scene.FindObjectOfType<Airdrop::AirdropManager>(true)) {
        // Matched to dropsByKind by index, so both must keep the same order and a new kind needs
        // its name here.
        static const char* const kinds[] = {"Vehicle", "Weaponbox", "Mecha", "Mercenaries", "Revive"};
        nlohmann::ordered_json byKind;
        for (size_t i = 0; i < drops->dropsByKind.size(); ++i) byKind[kinds[i]] = drops->dropsByKind[i];
        summary["airdrops"] = std::move(byKind);
    }
    if (const auto* rewards = scene.FindObjectOfType<Manager::RewardManager>(true))
        summary["adverts"] = {{"shown", rewards->advertsShown}, {"rewarded", rewards->advertsRewarded}};
    // Rounded to thousandths: 12.34567 becomes 12345.67, then 12346, and is written as 12.346.
    if (const auto* vehicles = scene.FindObjectOfType<Manager::VehicleManager>(true))
        summary["secondsDriven"] = std::round(vehicles->secondsDriven * 1000.0) / 1000.0;
}

} // namespace Quarn::Level
