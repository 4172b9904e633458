/*
 * Writes the outcome of a level's waves into the caller's JSON, reading the wave director, the
 * agents in the scene, the tip panel and the resource manager. Each source may be absent, and then
 * its keys are left out. Spawned and dead counts come from the director's tallies, while living
 * agents are counted afresh from the scene; the two are joined by pool name.
 */
#include "game/Spawn/Summary.h"

#include "game/Ai/QAIBase.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/ToolTipsUI.h"

#include <cmath>

namespace Quarn::Spawn {

void AddWaveSummary(const engine::Scene& scene, nlohmann::ordered_json& j) {
    const WaveDirector* director = scene.FindObjectOfType<WaveDirector>(true);
    if (director) {
        std::map<std::string, int, std::less<>> alive;
        // An agent the director never recorded counts under the empty kind, which the loop below
        // skips unless a pool bears that name.
        for (const Ai::QAIBase* agent : scene.FindObjectsOfType<Ai::QAIBase>())
            if (agent->CurAiState != Ai::AiState::Dead) ++alive[director->KindOf(agent->gameObject())];
        nlohmann::ordered_json agents = nlohmann::ordered_json::object();
        for (const auto& [kind, tally] : director->agents) {
            // A pool whose agents are all gone has no entry in alive, so it reports 0.
            auto it = alive.find(kind);
            agents[kind] = {{"spawned", tally.spawned},
                            {"alive", it == alive.end() ? 0 : it->second},
                            {"dead", tally.dead}};
        }
        j["agents"] = agents;
        j["waves"] = director->wavesStarted;
    }
    if (const Ui::ToolTipsUI* tips = Ui::ToolTipsUI::Instance)
        j["tips"] = {{"count", tips->ShownCount}, {"last", tips->LastInfo}};
    if (const Manager::ResourceManager* r = Manager::ResourceManager::_Instance)
        j["resources"] = {{"gold", r->PlayeGold},
                          {"wood", r->PlayeWood},
                          {"power", r->PlayePower},
                          {"population", r->PlayeHouse}};
    if (director) {
        nlohmann::ordered_json outcome;
        // Rounds to milliseconds: 12.34567 becomes 12.346.
        auto second = [](double t) { return std::round(t * 1000.0) / 1000.0; };
        outcome["won"] = director->won;
        outcome["playerDied"] = director->playerDied;
        // The end of the game: the rescue, else the death that ended it.
        if (director->wonAt)
            outcome["atSecond"] = second(*director->wonAt);
        else if (director->endedAt)
            outcome["atSecond"] = second(*director->endedAt);
        else
            outcome["atSecond"] = nullptr;
        nlohmann::ordered_json deaths = nlohmann::ordered_json::array();
        for (const WaveDirector::Death& d : director->deaths)
            deaths.push_back({{"atSecond", second(d.at)}, {"cause", d.cause}});
        outcome["deaths"] = deaths;
        // Kills are the deaths of all pools together, whatever caused them.
        int kills = 0;
        for (const auto& [kind, tally] : director->agents) kills += tally.dead;
        outcome["kills"] = kills;
        j["outcome"] = outcome;
    }
}

} // namespace Quarn::Spawn
