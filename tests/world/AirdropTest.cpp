/*
 * Drops crates in a small test scene and checks where the reward ends up, how long the fall takes
 * and what is counted. The fixture builds a player at (4, 1, -2), a manager and one template for
 * each kind of reward, so a test only has to call AirdropFall and step frames. The crate and
 * reward are then looked up by name among the scene's roots. Landing shows as the crate becoming
 * inactive, which is what FramesToLand waits for.
 */
#include "engine/core/Template.h"
#include "game/Airdrop/AirdropManager.h"
#include "game/Manager/GameManager.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::Airdrop::AirdropManager;
using Quarn::Airdrop::AirdropType;

namespace {

class Airdrops : public testing_support::SceneFixture {
protected:
    Airdrops() {
        game = &Create("GameManager").AddComponent<Quarn::Manager::GameManager>();
        player = &Create("Player");
        player->transform().SetPosition({4, 1, -2});
        game->Player = player;
        // The returned lambda keeps only the pointer, so the name must outlive the template; the
        // string literals passed here do.
        const auto model = [](const char* name) {
            return [name](Scene& s) -> GameObject& { return s.CreateObject(name); };
        };
        drops = &Create("AirdropManager").AddComponent<AirdropManager>();
        drops->AirdropPrefab = &scene().Templates().Add("Crate", model("Crate"));
        drops->VehicleList = {&scene().Templates().Add("Car", model("Car"))};
        drops->WeaponBoxList = {&scene().Templates().Add("WeaponCrate", model("WeaponCrate"))};
        drops->MechaList = {&scene().Templates().Add("Mech", model("Mech"))};
        drops->AirdropHeight = 50;
        drops->FallingSpeed = 10;
        Step();
    }
    // A root object by name, active or not.
    GameObject* Named(std::string_view name) {
        // Children are not searched, so a reward parented to the crate would not be found; the
        // first match wins.
        for (Transform* root : scene().Roots())
            if (root->gameObject().name() == name) return &root->gameObject();
        return nullptr;
    }
    // Frames until the crate is put away, at most `limit`.
    int FramesToLand(int limit) {
        int frames = 0;
        GameObject* crate = Named("Crate");
        // A missing or already inactive crate gives 0, and a result equal to the limit can mean it
        // never landed.
        while (crate && crate->activeSelf() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    Quarn::Manager::GameManager* game = nullptr;
    GameObject* player = nullptr;
    AirdropManager* drops = nullptr;
};

TEST_F(Airdrops, TheCrateFallsAtItsSpeedUntilThreeAndAHalfAboveTheSpotAndTheRewardStandsThere) {
    drops->AirdropFall(AirdropType::Vehicle);
    GameObject* crate = Named("Crate");
    GameObject* car = Named("Car");
    ASSERT_TRUE(crate && car);
    // The first step of the fall is made on the frame of the call, with that frame's time.
    Step();
    EXPECT_LT(car->transform().position().y, crate->transform().position().y - 4.9f) << "carried 5 below";
    // The added 1 is the Step made above, before counting began.
    const int frames = FramesToLand(1000) + 1;
    // 46.5 units at 10 a second: about 4.65 seconds at 60 frames a second.
    EXPECT_NEAR(frames / 60.0f, 4.65f, 0.05f);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_EQ(car->transform().position(), (Vector3{4, 1, -2}));
    EXPECT_EQ(drops->dropsByKind[0], 1);
}

TEST_F(Airdrops, ALowDropLandsOnItsFirstFrame) {
    // 3 is already under the 3.5 landing height, so the drop ends inside the call and no Step is
    // needed.
    drops->AirdropHeight = 3;
    drops->AirdropFall(AirdropType::Mecha);
    EXPECT_FALSE(Named("Crate")->activeSelf());
    EXPECT_EQ(Named("Mech")->transform().position(), (Vector3{4, 1, -2}));
}

TEST_F(Airdrops, TheRewardLandsWhereThePlayerStoodWhenTheDropBegan) {
    drops->AirdropFall(AirdropType::Weaponbox);
    // Moved after the call, so a drop that followed the player would end at (30, 0, 30).
    player->transform().SetPosition({30, 0, 30});
    FramesToLand(1000);
    EXPECT_EQ(Named("WeaponCrate")->transform().position(), (Vector3{4, 1, -2}));
}

TEST_F(Airdrops, ButtonNumbersMapToKindsAndAnUnknownOneDropsNothing) {
    // At height 0 each drop lands within its call, leaving the crate free for the next one.
    drops->AirdropHeight = 0;
    drops->AirdropFall(3);
    EXPECT_NE(Named("WeaponCrate"), nullptr);
    drops->AirdropFall(2);
    EXPECT_NE(Named("Car"), nullptr);
    drops->AirdropFall(0);
    EXPECT_NE(Named("Mech"), nullptr);
    const size_t before = scene().ObjectCount();
    drops->AirdropFall(7);
    drops->AirdropFall(-1);
    Step();
    EXPECT_EQ(scene().ObjectCount(), before);
    // Still 1 from button 3: the unknown numbers added nothing to this count.
    EXPECT_EQ(drops->dropsByKind[static_cast<size_t>(AirdropType::Weaponbox)], 1);
}

TEST_F(Airdrops, ARevivalRaisesItsEventAndCarriesNothing) {
    int revived = 0;
    drops->ReviveEvent.AddListener([&] { ++revived; });
    const size_t before = scene().ObjectCount();
    drops->AirdropFall(AirdropType::Revive);
    // Checked before any Step, so the event must be raised during the call itself.
    EXPECT_EQ(revived, 1);
    FramesToLand(1000);
    EXPECT_EQ(scene().ObjectCount(), before + 1) << "only the crate, which later drops reuse";
    drops->AirdropFall(AirdropType::Revive);
    EXPECT_EQ(scene().ObjectCount(), before + 1);
}

TEST_F(Airdrops, AKindWithoutTemplatesAndARewardDestroyedInTheAirAreSafe) {
    drops->MechaList.clear();
    drops->AirdropFall(AirdropType::Mecha);
    FramesToLand(1000);
    drops->AirdropFall(AirdropType::Vehicle);
    Step();
    // Removed mid-fall; the crate must still come down and be put away without its reward.
    Destroy(*Named("Car"));
    Step();
    FramesToLand(1000);
    EXPECT_FALSE(Named("Crate")->activeSelf());
}

} // namespace
