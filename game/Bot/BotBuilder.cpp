#include "game/Bot/BotBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/Bot/Screen.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Manager/BuildingManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/BuildingUiClick.h"
#include "game/Ui/RepairButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Bot {
namespace {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

// Where the towers go around the spot held, in metres: close enough to cover it, far enough apart, and
// on the side of the screen the menu leaves free (it covers the left).
constexpr Vector3 kSpots[] = {{4.5f, 0, 2.5f}, {4.5f, 0, -2.5f}, {1, 0, 4}, {1, 0, -4.5f},
                              {7, 0, 0},       {3, 0, 5},        {3, 0, -5.5f}, {-1, 0, 5}};
constexpr int kSpotCount = sizeof(kSpots) / sizeof(kSpots[0]);
// Pixels the finger moves a frame while it drags a card out: a quick, steady swipe.
constexpr float kDragStep = 40;
// Frames of calm before a new build or upgrade, so that one is not started between two creatures.
constexpr int kCalmFrames = 90;
// Nearby places tried under one drag before the finger is lifted on a blocked spot.
constexpr int kSearches = 12;
// Spots refused this many times in all stop the building for the game.
constexpr int kMaxFailures = 8;
// Swipes along a menu page to bring a card into view, at most, and pixels the finger moves a frame.
constexpr int kScrolls = 8;
constexpr float kScrollStep = 12;
// Trades made at one visit of the store, at most.
constexpr int kTradeTaps = 12;

bool Calm(int& idleFor, bool calm) {
    idleFor = calm ? idleFor + 1 : 0;
    return idleFor >= kCalmFrames;
}

} // namespace

bool BotBuilder::Affordable(int gold, int wood, int power) const {
    const Manager::ResourceManager* r = Manager::ResourceManager::_Instance;
    return r && r->PlayeGold >= gold && r->PlayeWood >= wood && r->PlayePower >= power;
}

bool BotBuilder::TapNamed(engine::Scene& scene, const char* panel, const char* name) {
    // Searched inside its panel: a building's model may have a part of the same name.
    engine::GameObject* within = FindNamed(scene, panel);
    engine::GameObject* go = within ? FindNamed(within->transform(), name) : nullptr;
    const auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !Shown(rect)) return false;
    Tap(Place(*rect).centre);
    return true;
}

void BotBuilder::Tap(Vector2 at) {
    Input::TouchDown(kFinger, at);
    Input::TouchUp(kFinger, at);
}

void BotBuilder::Next(Step step, int wait) {
    step_ = step;
    wait_ = wait;
}

std::vector<Building::Building*> BotBuilder::Own(engine::Scene& scene, const char* kind) const {
    std::vector<Building::Building*> own;
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const Building::BuildingLevelDB* data = catalogue ? catalogue->Data(kind) : nullptr;
    for (Building::Building* b : buildings_.Find(scene))
        if (b->CurBuildingData == data && !b->IsPreBuilding && !b->IsDead) own.push_back(b);
    return own;
}

std::vector<Building::Building*> BotBuilder::OwnTowers(engine::Scene& scene) const {
    return Own(scene, kKind);
}

bool BotBuilder::StartBuild(engine::Scene& scene, Vector3 home, const char* kindName) {
    const bool store = std::string_view(kindName) == kStore;
    if (failures_ >= kMaxFailures) return false;
    if (store ? !Own(scene, kStore).empty() : static_cast<int>(OwnTowers(scene).size()) >= kTowers) return false;
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kindName) : nullptr;
    if (!kind || kind->buildingLevels.empty()) return false;
    const Building::BuildingLevel& first = kind->buildingLevels[0];
    if (!Affordable(first.Gold, first.Wood, first.Power)) return false;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const Vector3 screen = camera->WorldToScreenPoint(home + kSpots[spot_ % kSpotCount]);
    const Vector2 size = Input::screenSize();
    if (screen.z <= 0 || screen.x < size.x * 0.35f || screen.x > size.x * 0.95f || screen.y < size.y * 0.1f ||
        screen.y > size.y * 0.9f) {
        // Out of the part of the screen a card can be dragged to (the menu covers the left): another spot.
        ++spot_;
        ++failures_;
        return false;
    }
    dragTo_ = {screen.x, screen.y};
    building_ = kindName;
    page_ = store ? "Base" : "Turret";
    countBefore_ = static_cast<int>(Own(scene, building_).size());
    // The button opens the menu and closes it again: it is tapped only when the menu is shut.
    if (engine::GameObject* menu = FindNamed(scene, "BuildingUi"); !(menu && menu->activeInHierarchy()))
        if (!TapNamed(scene, "BuildingScreens", "BuildButton")) return false;
    Next(Step::OpenMenu, 15);
    return true;
}

bool BotBuilder::StartUpgrade(engine::Scene& scene) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    for (Building::Building* b : OwnTowers(scene)) {
        if (b->AtLastLevel()) continue;
        const Building::BuildingLevel& next = b->CurBuildingData->buildingLevels[static_cast<size_t>(b->CurLevel + 1)];
        if (!Affordable(next.Gold, next.Wood, next.Power)) continue;
        const Vector3 s = camera->WorldToScreenPoint(b->transform().position() + Vector3{0, 1, 0});
        const Vector2 size = Input::screenSize();
        // Clear of the sticks at the bottom and the buttons at the top, as a thumb would tap it.
        if (s.z <= 0 || s.x < size.x * 0.3f || s.x > size.x * 0.75f || s.y < size.y * 0.4f || s.y > size.y * 0.85f)
            continue;
        upgrading_ = b;
        levelBefore_ = b->CurLevel;
        // A tap on the world is a press on one frame and a release on the next, as a finger makes it.
        fingerAt_ = {s.x, s.y};
        Input::TouchDown(kFinger, fingerAt_);
        Next(Step::ReleaseTower, 1);
        return true;
    }
    return false;
}

// A damaged building whose floating repair button shows, when the wood for the whole repair is there.
bool BotBuilder::StartRepair(engine::Scene& scene) {
    const Manager::ResourceManager* r = Manager::ResourceManager::_Instance;
    const engine::Camera* camera = engine::Camera::Main();
    if (!r || !camera) return false;
    for (Building::Building* b : buildings_.Find(scene)) {
        if (b->IsPreBuilding || b->IsDead || b->Repairing) continue;
        const engine::GameObject* ui = b->RepairUI.Get();
        const Ui::RepairButton* button = b->repairButton.Get();
        const engine::Button* press = button ? button->GetComponent<engine::Button>() : nullptr;
        if (!ui || !ui->activeInHierarchy() || !press || !press->enabled()) continue;
        // Health comes back at a share of the full health a second, and wood goes at a share of what the
        // building cost a second, as long as it takes.
        const float full = b->CurrentLevel().Health, rate = full * b->RepairScale;
        if (rate <= 0 || b->CurHealth >= full) continue;
        float woodPerSecond = static_cast<float>(b->WoodValue) * b->RepairConsumeWoodScale;
        if (woodPerSecond == 0) woodPerSecond = 1.5f;
        if (r->PlayeWood < (full - b->CurHealth) / rate * woodPerSecond) continue;
        if (!TapInWorld(button->transform().position())) continue;
        repairing_ = b;
        Next(Step::CheckRepair, 2);
        return true;
    }
    return false;
}

// A tap where a point of the world shows, clear of the sticks and the top buttons.
bool BotBuilder::TapInWorld(Vector3 at) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const Vector3 s = camera->WorldToScreenPoint(at);
    const Vector2 size = Input::screenSize();
    if (s.z <= 0 || s.x < size.x * 0.3f || s.x > size.x * 0.75f || s.y < size.y * 0.35f || s.y > size.y * 0.9f)
        return false;
    Tap({s.x, s.y});
    return true;
}

// The next tower, else the cheapest upgrade of one.
bool BotBuilder::Wanted(engine::Scene& scene, Cost& cost) const {
    const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
    const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kKind) : nullptr;
    if (!kind || kind->buildingLevels.empty()) return false;
    const std::vector<Building::Building*> towers = OwnTowers(scene);
    if (static_cast<int>(towers.size()) < kTowers && failures_ < kMaxFailures) {
        const Building::BuildingLevel& first = kind->buildingLevels[0];
        cost = {first.Gold, first.Wood, first.Power};
        return true;
    }
    bool any = false;
    for (const Building::Building* b : towers) {
        if (b->AtLastLevel()) continue;
        const Building::BuildingLevel& next = b->CurBuildingData->buildingLevels[static_cast<size_t>(b->CurLevel + 1)];
        if (!any || next.Gold + next.Wood < cost.gold + cost.wood) cost = {next.Gold, next.Wood, next.Power};
        any = true;
    }
    return any;
}

int BotBuilder::TradeFor(const Cost& wanted, Vector2 goldTrade, Vector2 woodTrade, int gold, int wood) const {
    // Enough trades of the one to cover what the other lacks, and still the one's own share left after them.
    auto covers = [](int lacking, int spare, int need, Vector2 trade) {
        if (trade.x <= 0 || trade.y <= 0) return false;
        const int trades = static_cast<int>(std::ceil(static_cast<float>(lacking) / trade.y));
        return spare - static_cast<float>(trades) * trade.x >= static_cast<float>(need);
    };
    if (gold < wanted.gold && wood >= wanted.wood && covers(wanted.gold - gold, wood, wanted.wood, goldTrade)) return 1;
    if (wood < wanted.wood && gold >= wanted.gold && covers(wanted.wood - wood, gold, wanted.gold, woodTrade)) return -1;
    return 0;
}

// Short of gold or wood for what comes next: the store's trade, or a store when there is none.
bool BotBuilder::StartTrade(engine::Scene& scene, Vector3 home) {
    const Manager::ResourceManager* r = Manager::ResourceManager::_Instance;
    Cost wanted;
    if (!r || !Wanted(scene, wanted) || Affordable(wanted.gold, wanted.wood, wanted.power)) return false;
    const int gold = static_cast<int>(r->PlayeGold), wood = static_cast<int>(r->PlayeWood);
    const std::vector<Building::Building*> stores = Own(scene, kStore);
    if (stores.empty()) {
        const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
        const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(kStore) : nullptr;
        if (!kind || kind->buildingLevels.empty()) return false;
        // The rates are the store's own, seen once it stands; before, it is built only if two of the one
        // for one of the other would still cover what is short.
        const Building::BuildingLevel& first = kind->buildingLevels[0];
        constexpr Vector2 kWorstRate{2, 1};
        if (TradeFor(wanted, kWorstRate, kWorstRate, gold - first.Gold, wood - first.Wood) == 0) return false;
        return StartBuild(scene, home, kStore);
    }
    Building::Building* store = stores.front();
    const auto* rates = store->GetComponent<Building::GroceryStoreBuilding>();
    if (!rates) return false;
    const int trade = TradeFor(wanted, rates->GoldExchange, rates->WoodExchange, gold, wood);
    if (trade == 0) return false;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    const Vector3 s = camera->WorldToScreenPoint(store->transform().position() + Vector3{0, 1, 0});
    const Vector2 size = Input::screenSize();
    // Clear of the sticks at the bottom and the buttons along the top.
    if (s.z <= 0 || s.x < size.x * 0.3f || s.x > size.x * 0.85f || s.y < size.y * 0.35f || s.y > size.y * 0.85f)
        return false;
    upgrading_ = store;
    trade_ = trade;
    tradeTaps_ = 0;
    fingerAt_ = {s.x, s.y};
    Input::TouchDown(kFinger, fingerAt_);
    Next(Step::ReleaseStore, 1);
    return true;
}

bool BotBuilder::Feed(engine::Scene& scene, Vector3 home, bool calm) {
    if (wait_ > 0) {
        --wait_;
        return step_ != Step::Idle;
    }
    switch (step_) {
    case Step::Idle:
        if (!Calm(idleFor_, calm)) return false;
        idleFor_ = 0;
        return StartRepair(scene) || StartBuild(scene, home, kKind) || StartUpgrade(scene) ||
               StartTrade(scene, home);
    case Step::OpenMenu:
        if (!TapNamed(scene, "BuildingUi", page_)) {
            ++failures_;
            Next(Step::CloseMenu, 0);
            return true;
        }
        scrolls_ = 0;
        Next(Step::ChoosePage, 15);
        return true;
    case Step::ChoosePage: {
        const auto* catalogue = scene.FindService<Building::BuildingCatalogue>();
        const Building::BuildingLevelDB* kind = catalogue ? catalogue->Data(building_) : nullptr;
        Ui::BuildingUiClick* card = nullptr;
        for (Ui::BuildingUiClick* c : scene.FindObjectsOfType<Ui::BuildingUiClick>(false))
            if (c->buildingData == kind) card = c;
        const engine::RectTransform* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) {
            ++failures_;
            Next(Step::CloseMenu, 0);
            return true;
        }
        // A card scrolled out of its list's view is brought in with a swipe along the list first.
        const engine::ScrollRect* list = card->gameObject().GetComponentInParent<engine::ScrollRect>(true);
        const engine::RectTransform* view = list ? list->viewport.Get() : nullptr;
        if (!view && list) view = list->GetComponent<engine::RectTransform>();
        if (view) {
            const auto c = view->GetWorldCorners();
            const OnScreenRect at = Place(*rect);
            const float bottom = std::min(c[0].y, c[2].y), top = std::max(c[0].y, c[2].y);
            const float margin = std::fabs(rect->GetWorldCorners()[2].y - rect->GetWorldCorners()[0].y) * 0.5f;
            if (at.centre.y < bottom + margin || at.centre.y > top - margin) {
                if (++scrolls_ > kScrolls) {
                    ++failures_;
                    Next(Step::CloseMenu, 0);
                    return true;
                }
                fingerAt_ = Place(*view).centre;
                // Up the screen shows what lies further down the list.
                scrollTo_ = fingerAt_ + Vector2{0, at.centre.y < bottom + margin ? 1.0f : -1.0f} * ((top - bottom) * 0.4f);
                Input::TouchDown(kFinger, fingerAt_);
                Next(Step::Scroll, 1);
                return true;
            }
        }
        scrolls_ = 0;
        card_ = card;
        searches_ = 0;
        fingerAt_ = Place(*rect).centre;
        Input::TouchDown(kFinger, fingerAt_);
        Next(Step::Drag, 1);
        return true;
    }
    case Step::Scroll: {
        const Vector2 way = scrollTo_ - fingerAt_;
        const float left = way.Magnitude();
        if (left > 0.5f) {
            fingerAt_ += left > kScrollStep ? way * (kScrollStep / left) : way;
            Input::TouchMove(kFinger, fingerAt_);
            return true;
        }
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::ChoosePage, 10);
        return true;
    }
    case Step::Drag: {
        const Vector2 way = dragTo_ - fingerAt_;
        const float left = way.Magnitude();
        if (left > 0.5f) {
            fingerAt_ += left > kDragStep ? way * (kDragStep / left) : way;
            Input::TouchMove(kFinger, fingerAt_);
            return true;
        }
        const Ui::BuildingUiClick* card = card_.Get();
        if (card && card->isDragging() && !card->canBuilding() && searches_ < kSearches) {
            // Blocked under the finger: a little further round a widening circle.
            ++searches_;
            const float angle = static_cast<float>(searches_) * 2.4f;
            const float reach = 20.0f + 6.0f * static_cast<float>(searches_);
            dragTo_ = fingerAt_ + Vector2{std::cos(angle), std::sin(angle)} * reach;
            return true;
        }
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::Confirm, 10);
        return true;
    }
    case Step::Confirm:
        // Refused (the spot, the limit or the stocks), the preview is gone and a tip says why.
        if (!TapNamed(scene, "ConfirmBuilding", "Confirm")) {
            ++failures_;
            ++spot_;
        }
        Next(Step::CloseMenu, 15);
        return true;
    case Step::CloseMenu: {
        const int now = static_cast<int>(Own(scene, building_).size());
        if (now > countBefore_) {
            if (std::string_view(building_) == kStore)
                storeBuilt_ = true;
            else
                built_ += now - countBefore_;
            ++spot_;
        }
        countBefore_ = now;
        if (engine::GameObject* menu = FindNamed(scene, "BuildingUi"); menu && menu->activeInHierarchy())
            if (engine::GameObject* close = FindNamed(menu->transform(), "Close"))
                if (const auto* rect = close->GetComponent<engine::RectTransform>()) Tap(Place(*rect).centre);
        Next(Step::Idle, 10);
        return true;
    }
    case Step::ReleaseTower:
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::SelectTower, 15);
        return true;
    case Step::SelectTower:
        if (!TapNamed(scene, "BuildingDetails", "UpLevelButton")) {
            Next(Step::CloseDetails, 0);
            return true;
        }
        Next(Step::CloseDetails, 15);
        return true;
    case Step::CloseDetails: {
        if (const Building::Building* b = upgrading_.Get(); b && b->CurLevel > levelBefore_) ++upgrades_;
        upgrading_ = nullptr;
        if (engine::GameObject* panel = FindNamed(scene, "BuildingDetails"); panel && panel->activeInHierarchy())
            if (engine::GameObject* close = FindNamed(panel->transform(), "Close"))
                if (const auto* rect = close->GetComponent<engine::RectTransform>()) Tap(Place(*rect).centre);
        Next(Step::Idle, 10);
        return true;
    }
    case Step::CheckRepair:
        if (const Building::Building* b = repairing_.Get(); b && b->Repairing) ++repairs_;
        repairing_ = nullptr;
        Next(Step::Idle, 10);
        return true;
    case Step::ReleaseStore:
        Input::TouchUp(kFinger, fingerAt_);
        Next(Step::Trade, 15);
        return true;
    case Step::Trade: {
        const Manager::ResourceManager* r = Manager::ResourceManager::_Instance;
        const float stock = r ? (trade_ > 0 ? r->PlayeGold : r->PlayeWood) : 0;
        if (tradeTaps_ > 0 && stock > stockBefore_) ++trades_;
        const Building::Building* store = upgrading_.Get();
        const auto* rates = store ? store->GetComponent<Building::GroceryStoreBuilding>() : nullptr;
        Cost wanted;
        const bool still = r && rates && Wanted(scene, wanted) &&
                           TradeFor(wanted, rates->GoldExchange, rates->WoodExchange, static_cast<int>(r->PlayeGold),
                                    static_cast<int>(r->PlayeWood)) == trade_;
        if (!still || tradeTaps_ >= kTradeTaps ||
            !TapNamed(scene, "BuildingScreens", trade_ > 0 ? "ExchangeGold" : "ExchangeWood")) {
            Next(Step::CloseStore, 0);
            return true;
        }
        ++tradeTaps_;
        stockBefore_ = stock;
        Next(Step::Trade, 10);
        return true;
    }
    case Step::CloseStore:
        upgrading_ = nullptr;
        // The store's own panel, not the building of that name.
        if (engine::GameObject* screens = FindNamed(scene, "BuildingScreens"))
            if (engine::GameObject* panel = FindNamed(screens->transform(), kStore); panel && panel->activeInHierarchy())
                if (engine::GameObject* close = FindNamed(panel->transform(), "Close"))
                    if (const auto* rect = close->GetComponent<engine::RectTransform>()) Tap(Place(*rect).centre);
        Next(Step::Idle, 10);
        return true;
    }
    return false;
}

} // namespace Quarn::Bot
