/*
 * Plays the looting of crates by feeding touches to the input record, with no direct change to the
 * inventory. Goal picks a crate near the held spot to walk to; Feed then advances one step machine
 * frame by frame, from the search or open button through looting and picking up to equipping
 * better gear from the backpack, and Finish returns it to Idle. Bind must succeed before either
 * one uses the cached screen objects. TapSlot leaves the tapped slot and its item in slot_ and
 * item_, which the following step compares with the panel to learn whether its button press
 * worked.
 */
#include "game/Bot/CrateSearcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Bot/Screen.h"
#include "game/CanInteractive/LootBox.h"
#include "game/CanInteractive/QInteractiveTriger.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/TopDownController.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/ArmorDB.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/Manager/GameManager.h"
#include "game/Ui/BoxUi.h"
#include "game/Ui/Details.h"
#include "game/Ui/DetailsUIManager.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/InventoryUi.h"
#include "game/Ui/ProgressDetector.h"
#include "game/Ui/Slot.h"
#include "game/Ui/SlotUi.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Bot {
namespace {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

// Frames between two taps on the panels: a popup opens, then its button is pressed.
constexpr int kTapGap = 8;
// Frames a step may take before the crate is given up (a search is 4-5 s; the panels a few seconds).
constexpr int kSearchFrames = 12 * 60, kPanelFrames = 6 * 60;
// Frames after the search button's tap in which the search must have begun.
constexpr int kStartFrames = 20;
// Degrees of the needle's sweep kept clear of the zone's edges: a release lands a frame late at most,
// and the needle moves 180 / DetectorTime degrees a second.
constexpr float kZoneMargin = 0.6f;

// Drops the height, so distances are measured along the ground and a crate on a ledge counts as
// near as one below it.
Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

// The hand-held model of a gun record, which says how fast it fires and finds its rounds.
const Item::Gun* ModelOf(const Controller::EquipController& equip, const Item::ItemDB& record) {
    // Null when there are no hands, no weapon for this ItemID, or the weapon is not a Gun; callers
    // treat that as a gun that cannot be used.
    Item::WeaponHandEquip* hands = equip.WeaponHandEquip.Get();
    return hands ? dynamic_cast<const Item::Gun*>(hands->GetWeapon(record.ItemID)) : nullptr;
}

// Rounds a second the gun fires when it has rounds to fire (every manual round hits as hard); 0 without.
float Firepower(const Item::Gun* model, int magazine) {
    // The cooldown test also keeps the division below from dividing by zero. A FireCd of 0.25
    // gives 4 rounds a second, but an empty magazine with no backpack rounds gives 0 whatever the
    // cooldown.
    if (!model || model->FireCd <= 0 || magazine + model->CountBackpackRounds() <= 0) return 0;
    return 1 / model->FireCd;
}

} // namespace

// Says whether an item in the backpack should replace what is equipped. Both comparisons are
// strict: a piece swapped out into the backpack is not better than the one that replaced it, so
// the Equipping step does not swap the two back and forth.
bool CrateSearcher::Better(const Item::ItemEntity& item, Controller::EquipController& equip) {
    if (item.IsEmpty()) return false;
    if (const auto* armour = item.itemDB->As<Item::ArmorDB>()) {
        const Item::ItemEntityPtr* worn = equip.ArmorSlot(armour->equipmentPart);
        // No slot for this body part means the armour cannot be worn; a slot that exists but is
        // empty is different, and accepts any armour.
        if (!worn) return false;
        const auto* wornRecord = *worn && !(*worn)->IsEmpty() ? (*worn)->itemDB->As<Item::ArmorDB>() : nullptr;
        return !wornRecord || armour->ArmorDegree > wornRecord->ArmorDegree;
    }
    if (!item.itemDB->As<Item::GunDB>()) return false;
    const Item::Gun* offered = ModelOf(equip, *item.itemDB);
    const Item::Gun* held = equip.EquipedGun.Get();
    // Guns are compared through their hand-held models, so a second copy of the held gun that
    // resolves to the same model is no improvement.
    if (!offered || offered == held) return false;
    const float offeredPower = Firepower(offered, offered->BulletStack);
    // A held gun out of rounds scores 0, so any gun that can fire beats it, even a slow one. With
    // rounds for both, a FireCd of 0.1 (10 a second) beats one of 0.25 (4 a second).
    return offeredPower > 0 && offeredPower > (held ? Firepower(held, held->BulletStack) : 0);
}

// Looks the screen objects up once and keeps them until the scene changes or the screen reference
// is empty, so the searches do not run each frame. A true result guarantees the pointers Feed
// dereferences unchecked.
bool CrateSearcher::Bind(engine::Scene& scene) {
    if (&scene != scene_ || !screen_) {
        scene_ = &scene;
        const Manager::GameManager* game = Manager::GameManager::Instance;
        engine::GameObject* player = game ? game->Player.Get() : nullptr;
        screen_ = player ? player->GetComponentInChildren<Ui::InteractivrUI>(true) : nullptr;
        if (!screen_) screen_ = scene.FindObjectOfType<Ui::InteractivrUI>(true);
        const Ui::InteractivrUI* screen = screen_.Get();
        searchButton_ = screen ? screen->RumageUi.Get() : nullptr;
        openButton_ = screen ? FindNamed(screen_->transform(), "OpenButton") : nullptr;
        const engine::Image* press = screen ? screen->Press.Get() : nullptr;
        holdButton_ = press ? press->GetComponent<engine::RectTransform>() : nullptr;
        cratePanel_ = screen ? screen->boxUi.Get() : nullptr;
        backpackPanel_ = nullptr;
        for (Ui::InventoryUi* panel : scene.FindObjectsOfType<Ui::InventoryUi>(true))
            if (panel->slotParentUiType == Ui::SlotParentUiType::InventorySlotParentUi) backpackPanel_ = panel;
        equip_ = player ? player->GetComponent<Controller::EquipController>() : nullptr;
    }
    // The open button and the backpack panel are left out of this test: without the first
    // BoxToOpen finds nothing, and without the second the Equipping step just finishes.
    return screen_ && searchButton_ && holdButton_ && cratePanel_ && equip_;
}

// Returns the nearest crate still worth visiting, or null when there is none or one is already
// being worked on. Reach is measured from home, nearness from the player's place, so the player is
// not drawn crate by crate away from the spot it holds.
engine::GameObject* CrateSearcher::Goal(engine::Scene& scene, Vector3 at, Vector3 home) {
    if (Busy() || !Bind(scene)) return nullptr;
    engine::GameObject* best = nullptr;
    // A crate within kReach of home is less than twice that from a player who is also within
    // kReach of home, so this start value only rules out crates when the player has strayed.
    float bestDistance = kReach * 2;
    for (CanInteractive::Box* crate : crates_.Find(scene)) {
        if (Done(*crate) || !crate->CanInterative || !crate->Triger) continue;
        engine::GameObject* go = &crate->gameObject();
        if (GaveUp(go)) continue;
        const Vector3 where = crate->transform().position();
        if (Flat(where - home).Magnitude() > kReach) continue;
        const float d = Flat(where - at).Magnitude();
        if (d >= bestDistance) continue;
        best = go;
        bestDistance = d;
    }
    return best;
}

bool CrateSearcher::GaveUp(const engine::GameObject* crate) const {
    for (const auto& [go, strikes] : strikes_)
        if (go == crate) return strikes >= kStrikes;
    return false;
}

// A LootBox carries its own Complete flag. For other boxes the only record is opened_, which Feed
// fills once the panel of an opened box shows.
bool CrateSearcher::Done(const CanInteractive::Box& crate) const {
    if (dynamic_cast<const CanInteractive::LootBox*>(&crate)) return crate.Complete;
    for (const auto& box : opened_)
        if (box == &crate) return true;
    return false;
}

// Returns the box the player stands at if the open button applies to it. A LootBox is turned away
// here because it is handled through the search button instead.
CanInteractive::Box* CrateSearcher::BoxToOpen() const {
    const Ui::InteractivrUI* screen = screen_.Get();
    const Controller::TopDownController* player = screen ? screen->Controller() : nullptr;
    if (!player || !openButton_ || !Shown(openButton_->GetComponent<engine::RectTransform>())) return nullptr;
    auto* box = dynamic_cast<CanInteractive::Box*>(player->CurrentInteractiveObj.Get());
    if (!box || dynamic_cast<CanInteractive::LootBox*>(box) || Done(*box)) return nullptr;
    return box;
}

// Adds a strike against a crate, creating its entry at 1 the first time; GaveUp turns true once
// the strikes reach kStrikes, and Goal then passes it over.
void CrateSearcher::Stuck(engine::GameObject* crate) {
    if (!crate) return;
    for (auto& [go, strikes] : strikes_)
        if (go == crate) {
            ++strikes;
            return;
        }
    strikes_.emplace_back(crate, 1);
}

void CrateSearcher::Tap(const engine::RectTransform& rect) {
    const Vector2 at = Place(rect).centre;
    Input::TouchDown(kTapFinger, at);
    Input::TouchUp(kTapFinger, at);
}

// False means no touch was sent, because the object is missing, inactive, without a rectangle, or
// centred off the screen. Callers rely on this to avoid waiting for a press that never happened.
bool CrateSearcher::TapOnScreen(const engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    const auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const Vector2 at = Place(*rect).centre, size = Input::screenSize();
    if (at.x < 0 || at.y < 0 || at.x > size.x || at.y > size.y) return false;
    Tap(*rect);
    return true;
}

// May be called every frame: holding_ keeps a second touch-down from being sent for a finger
// already down. The point is stored so that Release lifts the finger where it was put, even if the
// button has since moved or been hidden.
void CrateSearcher::Hold() {
    if (holding_ || !holdButton_ || !Shown(holdButton_.Get())) return;
    holdAt_ = Place(*holdButton_).centre;
    Input::TouchDown(kHoldFinger, holdAt_);
    holding_ = true;
}

void CrateSearcher::Release() {
    if (!holding_) return;
    Input::TouchUp(kHoldFinger, holdAt_);
    holding_ = false;
}

// Index of the first slot whose item passes the test and whose centre is on the screen, or -1. The
// on-screen test matters because the tap lands on that centre; slots scrolled out of view are
// skipped.
template <class Wanted> int CrateSearcher::FirstSlot(const Ui::SlotParentUi& panel, Wanted wanted) const {
    const Vector2 size = Input::screenSize();
    for (size_t i = 0; i < panel.CurSlots.size(); ++i) {
        const Ui::Slot* slot = panel.CurSlots[i].Get();
        const Ui::SlotUi* widget = slot ? slot->_slotUi.Get() : nullptr;
        if (!widget || !widget->HasItem() || !wanted(static_cast<int>(i), *widget->_itemEntity)) continue;
        const auto* rect = widget->GetComponent<engine::RectTransform>();
        if (!rect || !Shown(rect)) continue;
        const Vector2 at = Place(*rect).centre;
        if (at.x >= 0 && at.y >= 0 && at.x <= size.x && at.y <= size.y) return static_cast<int>(i);
    }
    return -1;
}

// The index must come from FirstSlot in the same frame, which has checked the slot, widget, item
// and rectangle used here without tests. item_ is kept only to compare addresses later and is not
// read through.
bool CrateSearcher::TapSlot(const Ui::SlotParentUi& panel, int index) {
    const Ui::SlotUi* widget = panel.CurSlots[static_cast<size_t>(index)]->_slotUi.Get();
    slot_ = index;
    item_ = widget->_itemEntity.get();
    Tap(*widget->GetComponent<engine::RectTransform>());
    return true;
}

// A popup left open (its button could not take the item) closes with a second tap on its slot.
bool CrateSearcher::ClosePopup(const Ui::SlotParentUi& panel) {
    // True means this frame is used up, either by the closing tap or by giving up the crate when
    // the slot cannot be tapped. slot_ is checked against this panel's size because it may have
    // been set from the other panel.
    const Ui::DetailsUIManager* popup = panel.detailsUIManager.Get();
    if (!popup || !popup->IsShown()) return false;
    const Ui::Slot* s = slot_ >= 0 && slot_ < static_cast<int>(panel.CurSlots.size())
                            ? panel.CurSlots[static_cast<size_t>(slot_)].Get()
                            : nullptr;
    const Ui::SlotUi* w = s ? s->_slotUi.Get() : nullptr;
    if (!w || !TapOnScreen(&w->gameObject())) {
        Finish();
        return true;
    }
    wait_ = kTapGap;
    return true;
}

// Resets the frame count, so a step's first acting frame sees stepFrames_ at 1, which PickUp and
// Equip use to press their button just once. Frames spent in wait_ are not counted, and each
// re-entry into a step starts its time limit afresh.
void CrateSearcher::Next(Step step, int wait) {
    step_ = step;
    wait_ = wait;
    stepFrames_ = 0;
}

// The crate panel's close button closes the backpack with it. A search still running is left to the
// walk away, which cancels it.
void CrateSearcher::Finish() {
    // The finger comes up first on every way out, so the hold button is not left pressed once the
    // step is Idle.
    Release();
    const Ui::BoxUi* crate = cratePanel_.Get();
    if (crate && crate->IsShown()) TapOnScreen(FindNamed(crate->transform(), "CloseButton"));
    Next(Step::Idle, kTapGap);
    refused_.clear();
    opening_ = nullptr;
}

// Runs at most one action a frame and returns true while it needs the screen.
bool CrateSearcher::Feed(engine::Scene& scene, bool calm) {
    if (!Bind(scene)) return false;
    // Nothing else is looked at during a wait, calm included, so a threat is answered up to
    // kTapGap frames late. A finger already holding stays down meanwhile.
    if (wait_ > 0) {
        --wait_;
        return step_ != Step::Idle || holding_;
    }
    ++stepFrames_;
    Ui::InteractivrUI& screen = *screen_;
    Ui::BoxUi& crate = *cratePanel_;
    Controller::EquipController& equip = *equip_;

    // A creature coming lets the crate be: the search stops as the player walks off, the panels close.
    if (step_ != Step::Idle && !calm) {
        Finish();
        return false;
    }
    switch (step_) {
    case Step::Idle:
        if (!calm || screen.IsInteracting()) return false;
        // At a box not yet opened, the open button shows; it opens at once or after its timed opening.
        if (CanInteractive::Box* box = BoxToOpen()) {
            if (!TapOnScreen(openButton_.Get())) return false;
            // Remembering the box tells the Searching step which kind of crate it is: set, the box
            // goes into opened_; null, the search is counted in searched_.
            opening_ = box;
            Next(Step::Searching, 0);
            return true;
        }
        // At a crate not yet searched, its search button shows.
        if (!Shown(searchButton_->GetComponent<engine::RectTransform>())) return false;
        if (!TapOnScreen(searchButton_.Get())) return false;
        Next(Step::Searching, 0);
        return true;
    case Step::Searching: {
        // An interaction that is over with the panel showing has succeeded. With no panel, it
        // either has not begun yet or was cancelled, so the first kStartFrames frames are allowed
        // to pass before giving up.
        if (!screen.IsInteracting()) {
            Release();
            if (crate.IsShown()) {
                if (opening_)
                    opened_.push_back(opening_);
                else
                    ++searched_;
                refused_.clear();
                Next(Step::Looting, kTapGap);
                return true;
            }
            // Never began, or was cancelled.
            if (stepFrames_ > kStartFrames) Finish();
            return true;
        }
        if (stepFrames_ > kSearchFrames) {
            Finish();
            return false;
        }
        // Held, the bar fills half as fast again; a skill check is let go of inside its zone, and the
        // thumb goes back on the button the next frame.
        const Ui::ProgressDetector* check = screen.progressDetector.Get();
        if (holding_ && check && check->Detectoring && !check->Checked) {
            // The needle runs from 90 degrees down to -90, so this is how far it has come, from 0
            // to 180. With a DetectorTime of 1.5, a frame at 60 a second moves it 2 degrees; a
            // zone of 0.5 to 0.6 spans 90 to 108, and the margins, counted in frames of movement,
            // narrow that to 92.4 to 104.8. The upper margin is wider because the needle moves on
            // before the release is seen.
            const float swept = 90 - check->CurAngleOf();
            const float step = 180 / std::max(check->DetectorTime, 0.1f) / 60;
            const float lo = check->ZoneMin() * 180 + step * kZoneMargin * 2;
            const float hi = check->ZoneMax() * 180 - step * (1 + kZoneMargin);
            if (swept >= lo && swept <= hi) Release();
            return true;
        }
        // Reached also on the frame after a release, when holding_ is false and the check above is
        // skipped, which is how the thumb goes back down.
        Hold();
        return true;
    }
    case Step::Looting: {
        if (!crate.IsShown()) {
            Finish();
            return false;
        }
        if (stepFrames_ > kPanelFrames) {
            Finish();
            return true;
        }
        // An open popup must go before another slot is tapped. If it will not close, the frame
        // limit above ends the step.
        if (ClosePopup(crate)) return true;
        const int index = FirstSlot(crate, [&](int i, const Item::ItemEntity&) {
            return std::find(refused_.begin(), refused_.end(), i) == refused_.end();
        });
        // Nothing left that is both visible and not refused, so the crate is done and the backpack
        // is looked through next.
        if (index < 0) {
            Next(Step::Equipping, kTapGap);
            return true;
        }
        TapSlot(crate, index);
        Next(Step::PickUp, kTapGap);
        return true;
    }
    case Step::PickUp: {
        const Ui::DetailsUIManager* popup = crate.detailsUIManager.Get();
        const Ui::Details* details = popup ? popup->TemplateDetails.Get() : nullptr;
        const Item::ItemEntity* before = item_;
        const auto& slots = crate.CurSlots;
        // Compares the item itself, not just whether the slot is filled: an empty slot or a
        // different item there both mean that the tapped one was taken.
        auto stillThere = [&] {
            const Ui::Slot* s = slot_ < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(slot_)].Get() : nullptr;
            const Ui::SlotUi* w = s ? s->_slotUi.Get() : nullptr;
            return w && w->HasItem() && w->_itemEntity.get() == before;
        };
        // The first pass presses the button, and the pass after the wait reads the result. A slot
        // whose popup or button is missing is refused at once; a repeated entry does no harm,
        // since refused_ is only searched.
        if (stepFrames_ == 1) {
            if (!(popup && popup->IsShown() && details && TapOnScreen(details->PickupBtn.Get()))) refused_.push_back(slot_);
            wait_ = kTapGap;
            return true;
        }
        if (stillThere()) {
            // The backpack had no room for it.
            refused_.push_back(slot_);
        } else {
            ++taken_;
        }
        Next(Step::Looting, 0);
        return true;
    }
    case Step::Equipping: {
        const Ui::InventoryUi* backpack = backpackPanel_.Get();
        if (!backpack || !backpack->IsShown() || stepFrames_ > kPanelFrames) {
            Finish();
            return true;
        }
        if (ClosePopup(*backpack)) return true;
        // Better is asked again after each swap, against what is worn by then, so several upgrades
        // are put on one after another until none is left.
        const int index = FirstSlot(*backpack, [&](int, const Item::ItemEntity& item) { return Better(item, equip); });
        if (index < 0) {
            Finish();
            return true;
        }
        TapSlot(*backpack, index);
        Next(Step::Equip, kTapGap);
        return true;
    }
    case Step::Equip: {
        const Ui::InventoryUi* backpack = backpackPanel_.Get();
        const Ui::DetailsUIManager* popup = backpack ? backpack->detailsUIManager.Get() : nullptr;
        const Ui::Details* details = popup ? popup->TemplateDetails.Get() : nullptr;
        // Same two passes as PickUp, but a failure here ends the whole visit, as there is no
        // refused list for the backpack and the same item would be chosen again.
        if (stepFrames_ == 1) {
            if (!(popup && popup->IsShown() && details && TapOnScreen(details->EquipBtn.Get()))) {
                Finish();
                return true;
            }
            wait_ = kTapGap;
            return true;
        }
        // Equipped, the item has left its backpack slot (a swapped-out one may have taken its place).
        const Ui::Slot* s = backpack && slot_ < static_cast<int>(backpack->CurSlots.size())
                                ? backpack->CurSlots[static_cast<size_t>(slot_)].Get()
                                : nullptr;
        const Ui::SlotUi* w = s ? s->_slotUi.Get() : nullptr;
        if (w && w->_itemEntity.get() == item_ && w->HasItem()) {
            Finish();
            return true;
        }
        ++equipped_;
        Next(Step::Equipping, 0);
        return true;
    }
    }
    return false;
}

} // namespace Quarn::Bot
