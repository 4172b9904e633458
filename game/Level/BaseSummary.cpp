/*
 * Turns the building manager's tallies and ledger into the "buildings" and "economy" members of a
 * summary object. The counts and flows are copied, with amounts rounded to three decimals; only
 * "other" is worked out here, by comparing the ledger with the present stock. Without a building
 * manager neither member is written.
 */
#include "game/Level/BaseSummary.h"

#include "game/Manager/BuildingManager.h"

#include <cmath>

namespace Quarn::Level {
namespace {

// Rounded so that the text is the same on every run.
double Rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

} // namespace

void AddBaseSummary(const engine::Scene&, nlohmann::ordered_json& j) {
    const Manager::BuildingManager* m = Manager::BuildingManager::_Instance;
    if (!m) return;
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (const auto& [name, t] : m->tallies)
        kinds[name] = {{"built", t.built}, {"upgraded", t.upgraded}, {"repaired", t.repaired}, {"destroyed", t.destroyed}, {"takenBack", t.takenBack}, {"kills", t.kills}};
    const Manager::BuildingManager::Ledger& l = m->ledger;
    j["buildings"] = {{"standing", m->buildings.size()}, {"kinds", kinds}};
    // The stocks may be absent while the buildings exist; the present amount then counts as 0.
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    // start + produced + refunded + traded - spent + other = now; "other" is what came from elsewhere
    // (pickups, airdrops) or went to the caps.
    auto flow = [](double start, double spent, double produced, double refunded, double traded, double now) {
        // With 100 at the start, 40 spent, 10 produced, 5 refunded, none traded and 90 now, the
        // ledger explains 75, so "other" is 15.
        return nlohmann::ordered_json{{"start", Rounded(start)},       {"spent", Rounded(spent)},
                                      {"produced", Rounded(produced)}, {"refunded", Rounded(refunded)},
                                      {"traded", Rounded(traded)},
                                      {"other", Rounded(now - (start + produced + refunded + traded - spent))}};
    };
    j["economy"] = {
        {"gold", flow(l.goldAtStart, l.goldSpent, l.goldProduced, l.goldRefunded, l.goldTraded,
                      stocks ? stocks->PlayeGold : 0)},
        {"wood", flow(l.woodAtStart, l.woodSpent, l.woodProduced, l.woodRefunded, l.woodTraded,
                      stocks ? stocks->PlayeWood : 0)},
        {"powerSpent", Rounded(l.powerSpent)},
    };
}

} // namespace Quarn::Level
