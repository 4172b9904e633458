#pragma once
// The level's clock of waves: it shows the warning tip ahead of each wave and starts the wave on time,
// arms the player with the automatic shooter once the player exists, ends the level as won when the
// rescue countdown runs out, and keeps the tallies of the game's summary.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/math/Vector.h"
#include "game/Ai/TargetCheckMode.h"
#include "game/Loots/AiRandomLoot.h"

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quarn::Item {
struct GunDB;
}
namespace Quarn::LevelManager {
class LevelManager;
}
namespace Quarn::Other {
class Countdown;
}
namespace Quarn::Ui {
class TDAutoShooterUi;
class TDChangeWeaponUI;
} // namespace Quarn::Ui

namespace Quarn::Spawn {

class SpawnManager;

struct ScheduledWave {
    float at = 0; // seconds of game time after the level starts
    int level = 0;
};

// How the player's automatic shooter is set up.
struct ShooterSetup {
    const Item::GunDB* gun = nullptr;
    engine::LayerMask enemyLayer;
    Ai::TargetCheckMode mode = Ai::TargetCheckMode::Closer;
    float flameUpdate = 60;
    float maxRange = std::numeric_limits<float>::infinity();
    std::string fireEffectPool;
    engine::Vector3 fireEffectOffest;
    float fireEffectScale = 1;
    engine::Vector3 firePoint{0, 1.2f, 0.4f};
};

class WaveDirector : public engine::Component {
public:
    engine::Ref<SpawnManager> spawner;
    engine::Ref<LevelManager::LevelManager> levelManager;
    engine::Ref<Other::Countdown> countdown;
    std::vector<ScheduledWave> schedule;
    float WarningLead = 10;
    ShooterSetup shooter;
    engine::Ref<Ui::TDAutoShooterUi> shooterUi;
    engine::Ref<Ui::TDChangeWeaponUI> changeUi;
    // Loot tables by creature pool; a creature without one keeps its own.
    std::map<std::string, std::vector<Loots::AiRandomLoot>, std::less<>> loot;

    struct Tally {
        int spawned = 0;
        int dead = 0;
    };
    std::map<std::string, Tally, std::less<>> agents;
    int wavesStarted = 0;
    bool won = false;
    bool playerDied = false;
    // The game second at which the level was won or the player died for the last time (unset while a revived
    // player lives on without a rescue).
    std::optional<double> endedAt;
    // Every death of the player (a revived player may die again) and what struck last; the second of the win.
    struct Death {
        double at;
        std::string cause;
    };
    std::vector<Death> deaths;
    std::optional<double> wonAt;

    // The pool a spawned agent came from, by object; empty for unknown objects.
    std::string KindOf(const engine::GameObject& go) const;
    // Game seconds until the next wave of the schedule begins; infinite when none is left.
    double SecondsToNextWave() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool deadNow_ = false;
    engine::Routine RunSchedule();
    void Spawned(engine::GameObject& go, const std::string& pool);
    void ArmPlayer(engine::GameObject& player);

    std::map<uint64_t, std::string> kinds_;
    bool armed_ = false;
    bool rescued_ = false;
    double startedAt_ = 0;
};

} // namespace Quarn::Spawn
