#pragma once
// The autoplayer's base: gun towers put up around the spot it holds, through the building menu as a
// player builds (the build button, the turret page, a card dragged out of the menu onto the ground, the
// confirm button), then upgraded from each tower's details panel (a tap on the tower, the upgrade
// button) while the stocks allow. It only feeds the input record, like the rest of the autoplayer.
#include "engine/core/Object.h"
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

    // Once per frame; `calm` says that nothing threatens the player, which a new build or upgrade waits
    // for (one under way, about a second of taps and a drag, is finished). `home` is the spot it holds.
    // True while it uses the screen: the sticks are hidden behind the menu then.
    bool Feed(engine::Scene& scene, engine::Vector3 home, bool calm);
    bool Busy() const { return step_ != Step::Idle; }

    int towersBuilt() const { return built_; }
    int upgrades() const { return upgrades_; }

private:
    enum class Step { Idle, OpenMenu, ChoosePage, Drag, Confirm, CloseMenu, ReleaseTower, SelectTower, CloseDetails };

    bool Affordable(int gold, int wood, int power) const;
    bool TapNamed(engine::Scene& scene, const char* panel, const char* name);
    void Tap(engine::Vector2 at);
    void Next(Step step, int wait);
    std::vector<Building::Building*> OwnTowers(engine::Scene& scene) const;
    bool StartBuild(engine::Scene& scene, engine::Vector3 home);
    bool StartUpgrade(engine::Scene& scene);

    Step step_ = Step::Idle;
    int wait_ = 0;
    int idleFor_ = 0;
    // The drag: from the card to the spot's place on the screen.
    engine::Vector2 fingerAt_, dragTo_;
    // The card dragged: its preview's tint says whether the spot under the finger is free, as a player
    // sees it; a blocked spot is left for one nearby, a few times, before the finger is lifted.
    engine::Ref<Ui::BuildingUiClick> card_;
    int searches_ = 0;
    int spot_ = 0;
    int failures_ = 0;
    int countBefore_ = 0;
    engine::Ref<Building::Building> upgrading_;
    int levelBefore_ = 0;
    int built_ = 0, upgrades_ = 0;
};

} // namespace Quarn::Bot
