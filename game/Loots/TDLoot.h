#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/math/Vector.h"
#include "game/Loots/LootItem.h"
#include "game/Loots/RanodmPickupItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SphereCollider;
}

namespace Quarn::Loots {

// A pickup lying on the ground: a trigger sphere that rolls one item from a weighted list when it
// appears. Gold and wood go straight into the base's stocks when it is collected.
class TDLoot : public engine::Component {
public:
    // Tags of the colliders that collect it.
    std::vector<std::string> Tags;
    std::vector<RanodmPickupItem> pickupItems;
    float PickUpRadius = 1;
    bool OpenAutoClean = false;
    float AutoClearTime = 0;
    engine::EventHook<> PickEvent;
    engine::EventHook<> LeaveEvent;
    std::string PickLootSound;
    std::string EffectPoolName;
    float EffectScale = 1;
    engine::Vector3 EffectOffest;
    engine::Ref<engine::SphereCollider> sphereCollider;
    engine::Ref<engine::GameObject> TrigetObj;
    LootItem CurPickupItem;
    bool IsActive = false;
    engine::Ref<engine::GameObject> CurActive;

    void PickUpBy();
    virtual void InitLoot();
    void RandomItem();
    const Item::ItemDB* GetRandomItem() const;
    bool CheckTag(std::string_view Tag) const;

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The index of the entry a draw of `r` falls on, or -1.
    int EntryFor(int r) const;
    int WeightSum() const;
    void StartAutoClean();
    // Hides the weapon-exchange panel of the collector inside, if it has one.
    void HideCollectorPanel() const;

private:
    engine::Routine AutoClean();
    bool started_ = false;
};

} // namespace Quarn::Loots
