#pragma once
// The level's airdrops: a crate falls on the spot where the player stood when the drop began, carrying
// its reward (a vehicle, a weapon crate, a mech or a mercenary) below it; near the ground the crate goes
// and the reward stands on the spot, with a marker effect at the start and a landing effect and sound
// at the end. While it falls the reward cannot be used: its trigger volumes are off until it stands on
// the spot. A revival drop raises ReviveEvent, which the level wires to the player's revival.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/math/Vector.h"
#include "game/Airdrop/AirdropType.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Template;
}

namespace Quarn::Airdrop {

class AirdropManager : public engine::Component {
public:
    static inline AirdropManager* Instance = nullptr;

    AirdropManager();
    ~AirdropManager() override;

    const engine::Template* AirdropPrefab = nullptr;
    float FallingSpeed = 10;
    std::string FallEffectPool;
    std::string GroundEffectPool;
    engine::Vector3 FallEffectOffest;
    float AirdropHeight = 50;
    std::vector<const engine::Template*> VehicleList, WeaponBoxList, MechaList, MercenariesList;
    std::string AirMusic;
    std::string FallingGroundMusic;
    engine::EventHook<> ReviveEvent;

    // Drops started, by kind (for the game's summary).
    std::array<int, kAirdropTypeCount> dropsByKind{};

    void AirdropFall(AirdropType airdropType);
    // For scene buttons: 0 mech, 1 mercenary, 2 vehicle, 3 weapon crate; other numbers only show the tip.
    void AirdropFall(int i);

    // The templates that can supply a reward of this kind (none for a revival).
    const std::vector<const engine::Template*>* ListOf(AirdropType kind) const;

private:
    engine::Routine AirdropFalling(AirdropType kind);
    void SpawnEffect(const std::string& pool, engine::Vector3 at, float scale, float hideAfter);

    engine::Ref<engine::GameObject> AirdropObj;
};

} // namespace Quarn::Airdrop
