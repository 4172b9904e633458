/*
 * Trades gold and wood at the rates of the store last passed to UpdateUi, which must run before
 * either exchange button can do anything. Each exchange checks the stock, takes the price, adds
 * the goods, then gives feedback by sound and a floating label, or by a warning when the stock is
 * short. Stock changes go through Trade so that the ledger follows them.
 */
#include "game/Ui/GroceryStoreUi.h"

#include "engine/audio/AudioManager.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/Building/GroceryStoreBuilding.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Ui/ResourceUiManager.h"
#include "game/Ui/ToolTipsUI.h"

#include <charconv>

namespace Quarn::Ui {
namespace {

using Resource = Manager::ResourceManager::ResourceType;

// Gives the fewest digits that read back as the same float: 3 becomes "3" and 2.5 stays "2.5".
std::string Shortest(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, end) : std::to_string(v);
}

void Write(const engine::Ref<engine::Text>& label, float v) {
    if (engine::Text* t = label.Get()) t->SetText(Shortest(v));
}

// Changes a stock by `quantity` and keeps the base's ledger of trades.
void Trade(Resource type, float quantity) {
    Manager::BuildingManager* m = Manager::BuildingManager::_Instance;
    if (m) {
        // The ledger adds what Change returns, not the amount asked for. Any type but gold is
        // booked as wood, so a third resource would need its own entry.
        const float changed = m->Change(type, quantity);
        (type == Resource::Gold ? m->ledger.goldTraded : m->ledger.woodTraded) += changed;
    } else if (Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance) {
        // Without a building manager the stock still changes, but no ledger records it.
        stocks->ChangeResource(type, quantity);
    }
}

void LabelOverPlayer(float amount, Resource type) {
    const Manager::GameManager* game = Manager::GameManager::Instance;
    const engine::GameObject* player = game ? game->Player.Get() : nullptr;
    if (ResourceUiManager* labels = ResourceUiManager::Instance; labels && player) {
        std::string text = "+";
        text += Shortest(amount);
        labels->CreateTDText(player->transform().position(), text, type);
    }
}

} // namespace

// In both rates x is what the player pays and y what they receive, so the gold and wood labels
// swap places between the two pairs.
void GroceryStoreUi::UpdateUi(Building::GroceryStoreBuilding& store) {
    Write(WoodExchange_Gold, store.WoodExchange.x);
    Write(WoodExchange_Wood, store.WoodExchange.y);
    Write(GoldExchange_Wood, store.GoldExchange.x);
    Write(GoldExchange_Gold, store.GoldExchange.y);
    _groceryStoreBuilding = &store;
}

void GroceryStoreUi::ExchangeWood() {
    const Building::GroceryStoreBuilding* store = _groceryStoreBuilding.Get();
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    // With no store or no stocks the tap is ignored, without even the fail sound.
    if (!store || !stocks) return;
    engine::AudioManager& audio = scene().Service<engine::AudioManager>();
    const engine::Vector2 rate = store->WoodExchange;
    // Having exactly the price is enough: at a rate of (10, 25), 10 gold buys 25 wood, leaves 0
    // gold and floats "+25" over the player.
    if (stocks->PlayeGold >= rate.x) {
        Trade(Resource::Gold, -rate.x);
        Trade(Resource::Wood, rate.y);
        LabelOverPlayer(rate.y, Resource::Wood);
        audio.Play(ExchangeWoodSound);
    } else {
        audio.Play(FailSound);
        if (ToolTipsUI* tips = ToolTipsUI::Instance) tips->ShowWarningUi("金币不足以交换木材！");
    }
}

void GroceryStoreUi::ExchangeGold() {
    const Building::GroceryStoreBuilding* store = _groceryStoreBuilding.Get();
    const Manager::ResourceManager* stocks = Manager::ResourceManager::_Instance;
    if (!store || !stocks) return;
    engine::AudioManager& audio = scene().Service<engine::AudioManager>();
    const engine::Vector2 rate = store->GoldExchange;
    // The mirror of ExchangeWood: here x is wood and y is gold, so the wood stock is tested.
    if (stocks->PlayeWood >= rate.x) {
        Trade(Resource::Wood, -rate.x);
        Trade(Resource::Gold, rate.y);
        audio.Play(ExchangeGoldSound);
        LabelOverPlayer(rate.y, Resource::Gold);
    } else {
        audio.Play(FailSound);
        if (ToolTipsUI* tips = ToolTipsUI::Instance) tips->ShowWarningUi("木材不足交换金币！");
    }
}

} // namespace Quarn::Ui
