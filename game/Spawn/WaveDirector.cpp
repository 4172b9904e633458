/*
 * Drives a level from its wave schedule to its end. Start sorts the schedule, subscribes to the
 * spawner and the level manager, and launches the coroutine that warns of and starts each wave.
 * Creatures come back through the spawner's event to Spawned, which tallies them and hooks up
 * their deaths and loot. Update arms the player, watches for deaths and revivals, and calls for
 * the rescue, whose success event then marks the win.
 */
#include "game/Spawn/WaveDirector.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Item/GunDB.h"
#include "game/LevelManager/LevelManager.h"
#include "game/Loots/AiLoot.h"
#include "game/Manager/GameManager.h"
#include "game/Other/Countdown.h"
#include "game/Spawn/SpawnManager.h"
#include "game/Ui/TDAutoShooterUi.h"
#include "game/Ui/TDChangeWeaponUI.h"

#include <algorithm>

namespace Quarn::Spawn {
namespace {

// The index fills the high 32 bits and the generation the low ones, so index 2 with generation 5
// gives 0x200000005. An index reused under a new generation thus gets a key of its own.
uint64_t Key(engine::ObjectId id) {
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

} // namespace

void WaveDirector::Start() {
    startedAt_ = engine::Time::GameTime();
    // RunSchedule and SecondsToNextWave both need ascending times, so this comes before the
    // coroutine starts. Waves with equal times keep their listed order.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const ScheduledWave& a, const ScheduledWave& b) { return a.at < b.at; });
    if (SpawnManager* s = spawner.Get())
        s->SpawnedEvent.AddListener(
            [self = engine::Ref<WaveDirector>(this)](engine::GameObject& go, const std::string& pool) {
                if (WaveDirector* d = self.Get()) d->Spawned(go, pool);
            });
    if (LevelManager::LevelManager* level = levelManager.Get())
        level->SuccessEvent.AddListener([self = engine::Ref<WaveDirector>(this)] {
            WaveDirector* d = self.Get();
            if (!d || d->won) return;
            d->won = true;
            d->wonAt = engine::Time::GameTime();
            // A death that no revival has undone has already set endedAt, and that time is kept.
            if (!d->endedAt) d->endedAt = engine::Time::GameTime();
        });
    StartCoroutine(RunSchedule(), "RunSchedule");
}

engine::Routine WaveDirector::RunSchedule() {
    for (const ScheduledWave& wave : schedule) {
        // Both moments are reckoned from startedAt_, so late wake-ups do not add up from wave to
        // wave. With a lead of 10, a wave at 60 warns at 50; a wave at 5 warns at once and still
        // spawns at 5.
        const double warnAt = startedAt_ + wave.at - WarningLead;
        if (engine::Time::GameTime() < warnAt)
            co_await engine::Wait::Seconds(static_cast<float>(warnAt - engine::Time::GameTime()));
        if (SpawnManager* s = spawner.Get()) s->CteateSpawnWaring();
        const double startAt = startedAt_ + wave.at;
        if (engine::Time::GameTime() < startAt)
            co_await engine::Wait::Seconds(static_cast<float>(startAt - engine::Time::GameTime()));
        // Looked up again because the spawner may have gone during the wait.
        if (SpawnManager* s = spawner.Get()) {
            // A spawner switched off lets the wave pass without creatures; it is not counted.
            if (s->OpenEnemySpawn) ++wavesStarted;
            s->Spawn(wave.level);
        }
    }
}

double WaveDirector::SecondsToNextWave() const {
    const double now = engine::Time::GameTime();
    // Relies on the sorted order: the first wave still ahead is the nearest. A wave due exactly
    // now no longer counts.
    for (const ScheduledWave& wave : schedule)
        if (startedAt_ + wave.at > now) return startedAt_ + wave.at - now;
    return std::numeric_limits<double>::infinity();
}

void WaveDirector::Update() {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    engine::GameObject* player = game ? game->Player.Get() : nullptr;
    if (player && !armed_) ArmPlayer(*player);

    if (const auto* vitals = player ? player->GetComponent<Controller::QCharacterController>() : nullptr) {
        // deadNow_ holds the state seen on the previous update, so a death is recorded once, when
        // it begins, and not again on each frame the player lies dead.
        if (vitals->isDead && !deadNow_) {
            playerDied = true;
            // A revived player may die again: the game is ended by the last death, not the first.
            if (!won) endedAt = engine::Time::GameTime();
            deaths.push_back({engine::Time::GameTime(), vitals->LastStruckBy.empty() ? "unknown" : vitals->LastStruckBy});
        } else if (!vitals->isDead && deadNow_ && !won) {
            endedAt.reset(); // revived: that death did not end the game
        }
        deadNow_ = vitals->isDead;
    }

    if (rescued_) return;
    LevelManager::LevelManager* level = levelManager.Get();
    if (!level || level->RescueTime <= 0) return;
    const Other::Countdown* clock = countdown.Get();
    // The countdown decides when there is one. Otherwise RescueTime is taken as minutes of game
    // time: 15 means 900 seconds after the start.
    const bool due =
        clock ? clock->CurTime <= 0
              : engine::Time::GameTime() - startedAt_ >= static_cast<double>(level->RescueTime) * 60;
    if (!due) return;
    // Set before the call, so the success is requested only once.
    rescued_ = true;
    level->SsuccessGame();
}

void WaveDirector::ArmPlayer(engine::GameObject& player) {
    // Arming happens once per director; a player object that appears later is not set up again.
    armed_ = true;
    auto* gun = player.GetComponent<Controller::TDCharacterShooter>();
    if (!gun) {
        gun = &player.AddComponent<Controller::TDCharacterShooter>();
        engine::GameObject& muzzle = scene().CreateObject("FirePointer", &player.transform());
        muzzle.transform().SetLocalPosition(shooter.firePoint);
        gun->FirePointer = &muzzle.transform();
    }
    gun->EnemyLayer = shooter.enemyLayer;
    gun->targetCheckMode = shooter.mode;
    gun->FlameUpdate = shooter.flameUpdate;
    gun->MaxRange = shooter.maxRange;
    gun->FireEffectPool = shooter.fireEffectPool;
    gun->FireEffectOffest = shooter.fireEffectOffest;
    gun->FireEffectScale = shooter.fireEffectScale;
    gun->tDChangeWeaponUI = changeUi;
    if (Ui::TDAutoShooterUi* panel = shooterUi.Get())
        gun->ChangeWeaponEvent.AddListener([ui = engine::Ref<Ui::TDAutoShooterUi>(panel)] {
            if (Ui::TDAutoShooterUi* p = ui.Get()) p->UpdateWeapon();
        });
    // A gun already in hand is kept; the configured one only fills an empty hand.
    if (!gun->CurGun && shooter.gun) gun->ChangeWeapon(shooter.gun);
    // Refreshes the panel even when no weapon change raised the event.
    if (Ui::TDAutoShooterUi* panel = shooterUi.Get()) panel->UpdateWeapon();
}

void WaveDirector::Spawned(engine::GameObject& go, const std::string& pool) {
    auto* agent = go.GetComponent<Ai::QAIBase>();
    if (!agent) return;
    ++agents[pool].spawned;
    // Every spawn is tallied, but an object seen before still carries its listeners. Adding them
    // again would count each of its deaths twice.
    const bool firstTime = kinds_.emplace(Key(go.Id()), pool).second;
    if (!firstTime) return;
    agent->DeadEvent.AddListener([self = engine::Ref<WaveDirector>(this), kind = pool] {
        if (WaveDirector* d = self.Get()) ++d->agents[kind].dead;
    });
    auto table = loot.find(pool);
    if (table == loot.end()) return;
    auto* dropper = go.GetComponent<Loots::AiLoot>();
    if (!dropper) {
        dropper = &go.AddComponent<Loots::AiLoot>();
        // Only a dropper added here is wired to the death event here; a creature that brought its
        // own just gets its table replaced below.
        agent->DeadEvent.AddListener([ref = engine::Ref<Loots::AiLoot>(dropper)] {
            if (Loots::AiLoot* d = ref.Get()) d->SpawnLoot();
        });
    }
    dropper->AiRandoms = table->second;
}

std::string WaveDirector::KindOf(const engine::GameObject& go) const {
    auto it = kinds_.find(Key(go.Id()));
    return it == kinds_.end() ? std::string() : it->second;
}

} // namespace Quarn::Spawn
