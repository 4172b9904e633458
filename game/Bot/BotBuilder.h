#pragma once
// The autoplayer's base: gun towers put up around the spot it holds, through the building menu as a
// player builds (the build button, the turret page, a card dragged out of the menu onto the ground, the
// confirm button), then upgraded from each tower's details panel (a tap on the tower, the upgrade
// button) while the stocks allow. Damaged buildings are repaired first, with a tap on their floating
// repair button, when the wood for the whole repair is there. When gold or wood is short for the next
// tower or upgrade and trading the other would cover it, the store's trading panel is used (a tap on the
// store, the trade button, as often as it takes); with no store, one is built when its cost still leaves
// that trade possible. It only feeds the input record, like the rest of the autoplayer.
#include "engine/core/Object.h"
#include "engine/core/ObjectsOfType.h"
#include "engine/math/Vector.h"

#include <string>
#include <vector>

namespace engine {
class RectTransform;
class Scene;
} // namespace engine
namespace Quarn::Building {
class Building;
}
namespace Quarn::Ui {
class BuildingUiClick;
}

namespace Quarn::Bot {

class BotBuilder {
public:
    // A finger of its own, clear of the autoplayer's sticks and taps.
    static constexpr int kFinger = 26;
    // Towers wanted around the spot, and the building kind they are.
    static constexpr int kTowers = 4;
    static constexpr const char* kKind = "GunTower";
    // The store, and the menu pages the two are on.
    static constexpr const char* kStore = "GroceryStore";

    // Once per frame; `calm` says that nothing threatens the player, which a new build or upgrade waits
    // for (one under way, about a second of taps and a drag, is finished). `home` is the spot it holds.
    // True while it uses the screen: the sticks are hidden behind the menu then.
    bool Feed(engine::Scene& scene, engine::Vector3 home, bool calm);
    bool Busy() const { return step_ != Step::Idle; }

    int towersBuilt() const { return built_; }
    int upgrades() const { return upgrades_; }
    int repairs() const { return repairs_; }
    int trades() const { return trades_; }
    bool storeBuilt() const { return storeBuilt_; }

private:
    mutable engine::ObjectsOfType<Building::Building> buildings_;
    enum class Step {
        Idle, OpenMenu, ChoosePage, Scroll, Drag, Confirm, CloseMenu, ReleaseTower, SelectTower, CloseDetails,
        CheckRepair, ReleaseStore, Trade, CloseStore
    };
    // What the next tower or upgrade costs.
    struct Cost {
        int gold = 0, wood = 0, power = 0;
    };

    bool Affordable(int gold, int wood, int power) const;
    bool TapNamed(engine::Scene& scene, const char* panel, const char* name);
    void Tap(engine::Vector2 at);
    void Next(Step step, int wait);
    std::vector<Building::Building*> OwnTowers(engine::Scene& scene) const;
    std::vector<Building::Building*> Own(engine::Scene& scene, const char* kind) const;
    bool StartBuild(engine::Scene& scene, engine::Vector3 home, const char* kind);
    bool StartUpgrade(engine::Scene& scene);
    bool StartRepair(engine::Scene& scene);
    bool Wanted(engine::Scene& scene, Cost& cost) const;
    // Which trade covers what is short: +1 buys gold with wood, -1 wood with gold, 0 none.
    int TradeFor(const Cost& wanted, engine::Vector2 goldTrade, engine::Vector2 woodTrade, int spareGold,
                 int spareWood) const;
    bool StartTrade(engine::Scene& scene, engine::Vector3 home);
    bool TapInWorld(engine::Vector3 at);

    Step step_ = Step::Idle;
    int wait_ = 0;
    int idleFor_ = 0;
    // The drag: from the card to the spot's place on the screen.
    engine::Vector2 fingerAt_, dragTo_, scrollTo_;
    // The card dragged: its preview's tint says whether the spot under the finger is free, as a player
    // sees it; a blocked spot is left for one nearby, a few times, before the finger is lifted.
    engine::Ref<Ui::BuildingUiClick> card_;
    int searches_ = 0;
    int scrolls_ = 0;
    int spot_ = 0;
    int failures_ = 0;
    int countBefore_ = 0;
    engine::Ref<Building::Building> upgrading_;
    int levelBefore_ = 0;
    // The kind being built and its menu page.
    const char* building_ = kKind;
    const char* page_ = "Turret";
    engine::Ref<Building::Building> repairing_;
    // The trade being made: +1 for gold, -1 for wood; the taps made of it.
    int trade_ = 0, tradeTaps_ = 0;
    float stockBefore_ = 0;
    int built_ = 0, upgrades_ = 0, repairs_ = 0, trades_ = 0;
    bool storeBuilt_ = false;
};

} // namespace Quarn::Bot
