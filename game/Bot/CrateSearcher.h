#pragma once
// The autoplayer's crates: between waves it walks to a loot crate it has not searched, presses the
// search button, holds the hold button through the timed search and lets go while the skill check's
// needle stands in the target zone, as a player's thumb does. A box with authored contents (the
// medical box, the tool chest) is opened the same way with the open button, once per game: at once, or
// through its timed opening. When the crate panel opens it takes every item into the backpack (a tap on
// the slot, the popup's pickup button), then equips from the backpack panel what is better than what the
// player holds or wears (a tap on the slot, the popup's equip button), and closes the panels. It only feeds the input record, like the rest of the autoplayer.
#include "engine/core/Object.h"
#include "engine/core/ObjectsOfType.h"
#include "engine/math/Vector.h"

#include <utility>
#include <vector>

namespace engine {
class GameObject;
class RectTransform;
class Scene;
} // namespace engine
namespace Quarn::CanInteractive {
class Box;
}
namespace Quarn::Controller {
class EquipController;
}
namespace Quarn::Item {
class ItemEntity;
}
namespace Quarn::Ui {
class BoxUi;
class InteractivrUI;
class InventoryUi;
class SlotParentUi;
} // namespace Quarn::Ui

namespace Quarn::Bot {

class CrateSearcher {
public:
    // Fingers of its own: the taps, and the thumb that holds the hold button.
    static constexpr int kTapFinger = 24, kHoldFinger = 25;
    // Crates further than this from the spot the player holds are left alone (metres).
    static constexpr float kReach = 30;

    // The crate worth walking to from `at`, or null: the nearest one not yet searched (a box: not yet
    // opened), within reach of `home`, and not given up. One in a house is reached through its door.
    engine::GameObject* Goal(engine::Scene& scene, engine::Vector3 at, engine::Vector3 home);
    // The walk to that crate got nowhere; after a few such times it is left alone for the game.
    void Stuck(engine::GameObject* crate);

    // Once per frame. `calm` says that nothing threatens the player: without it a search is let go and
    // the panels are closed. True while it uses the screen or needs the player to stand still.
    bool Feed(engine::Scene& scene, bool calm);
    bool Busy() const { return step_ != Step::Idle; }

    int cratesSearched() const { return searched_; }
    int boxesOpened() const { return static_cast<int>(opened_.size()); }
    int itemsTaken() const { return taken_; }
    int itemsEquipped() const { return equipped_; }

    // Whether an item from the backpack would be better than what the player holds or wears.
    static bool Better(const Item::ItemEntity& item, Controller::EquipController& equip);

private:
    enum class Step { Idle, Searching, Looting, PickUp, Equipping, Equip };

    static constexpr int kStrikes = 4;

    bool Bind(engine::Scene& scene);
    bool GaveUp(const engine::GameObject* crate) const;
    // Whether the box has had its panel open already; loot crates say so themselves (Complete).
    bool Done(const CanInteractive::Box& crate) const;
    // The box with authored contents the player stands at, when its open button shows and it was not
    // opened yet; null otherwise.
    CanInteractive::Box* BoxToOpen() const;
    void Tap(const engine::RectTransform& rect);
    bool TapOnScreen(const engine::GameObject* go);
    void Release();
    void Hold();
    // The first slot of a panel whose item passes the test and that is on the screen; -1 when none.
    template <class Wanted> int FirstSlot(const Ui::SlotParentUi& panel, Wanted wanted) const;
    bool TapSlot(const Ui::SlotParentUi& panel, int index);
    bool ClosePopup(const Ui::SlotParentUi& panel);
    void Finish();
    void Next(Step step, int wait);

    engine::Scene* scene_ = nullptr;
    engine::ObjectsOfType<CanInteractive::Box> crates_;
    engine::Ref<Ui::InteractivrUI> screen_;
    engine::Ref<engine::GameObject> searchButton_;
    engine::Ref<engine::GameObject> openButton_;
    engine::Ref<engine::RectTransform> holdButton_;
    engine::Ref<Ui::BoxUi> cratePanel_;
    engine::Ref<Ui::InventoryUi> backpackPanel_;
    engine::Ref<Controller::EquipController> equip_;

    Step step_ = Step::Idle;
    int wait_ = 0;
    int stepFrames_ = 0;
    bool holding_ = false;
    engine::Vector2 holdAt_;
    // The slot tapped, and the item it showed, to tell whether the popup's button took it.
    int slot_ = -1;
    const Item::ItemEntity* item_ = nullptr;
    // Slots of the open crate that would not go into the backpack.
    std::vector<int> refused_;
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> strikes_;
    // The box being opened, and every box whose panel has been open.
    engine::Ref<CanInteractive::Box> opening_;
    std::vector<engine::Ref<CanInteractive::Box>> opened_;
    int searched_ = 0, taken_ = 0, equipped_ = 0;
};

} // namespace Quarn::Bot
