/*
 * Plays the default level through simulated touches and compares what the game's components report
 * with numbers worked out by hand. The fixture builds the level, lets the player land and keeps
 * plain pointers to the player's components, which the tests read directly. Touches enter through
 * the shared Input state one frame at a time, so that the on-screen sticks and buttons drive the
 * controllers as a finger would. Some tests also call components directly, for hits, revival and
 * equipment.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Ai/Destructible.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/Gun.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/Item/WeaponShows.h"
#include "game/Level/LevelBuilder.h"
#include "game/Level/Summary.h"
#include "game/Manager/GameManager.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/Ui/BulletShows.h"
#include "game/Ui/ShootHelper.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/Arrival.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::Controller::EquipController;
using Quarn::Controller::QCharacterController;
using Quarn::Controller::TopDownController;
using Quarn::Controller::TopDownShooter;

namespace {

// The default level played with scripted touches on a 1280 × 720 screen.
class ScriptedLevel : public testing_support::SceneFixture {
protected:
    // Order matters: the content root is set before the level file is read, and the player has
    // landed before a test measures from its position. The scene owns what the pointers below
    // refer to.
    ScriptedLevel() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Input::Reset();
        {
            Scene::BuildScope scope(scene());
            Quarn::Level::BuildLevelFile(scene());
        }
        testing_support::JumpAndLand(scene(), [this] { Step(); });
        Step(2);
        player = Quarn::Manager::GameManager::Instance->Player.Get();
        controller = player->GetComponent<TopDownController>();
        vitals = player->GetComponent<QCharacterController>();
        shooter = player->GetComponent<TopDownShooter>();
        equip = player->GetComponent<EquipController>();
        backpack = player->GetComponent<Quarn::Inventory::QInventory>();
        audio = dynamic_cast<NullAudioBackend*>(&scene().Service<AudioManager>().backend());
    }
    // A test may end with a finger still down, as the hill run does; resetting here keeps that
    // touch out of the next test.
    ~ScriptedLevel() override { Input::Reset(); }

    Vector2 ScreenOf(const std::string& path) {
        return scene().Find(path)->GetComponent<RectTransform>()->position();
    }
    // Touches are fed after the input frame opens and before the game steps, so the step sees them
    // in their own frame.
    void Frame(const std::function<void()>& feed = [] {}) {
        Input::BeginFrame();
        feed();
        Step();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Press and release fall in separate frames, so the game steps once with the finger down.
    void Tap(Vector2 at, int finger = 1) {
        Frame([&] { Input::TouchDown(finger, at); });
        Frame([&] { Input::TouchUp(finger, at); });
    }
    // Holds the move stick pushed by `offset` pixels for `frames` frames, then lets go.
    void HoldMove(Vector2 offset, int frames) {
        // Finger 0 lands on the centre and moves one frame later, so the push is measured from a
        // known origin. Touch frames come on top of the requested ones, and the tests allow for
        // that by reckoning 62 frames for a hold of 60.
        const Vector2 centre = ScreenOf("HUD/InputUi/MoveInput");
        Frame([&] { Input::TouchDown(0, centre); });
        Frame([&] { Input::TouchMove(0, centre + offset); });
        Frames(frames);
        Frame([&] { Input::TouchUp(0, centre + offset); });
        Frames(2);
    }
    // Drags the aim stick's knob into the firing ring toward `direction` (screen) and lets go there.
    void EnterFiringMode(Vector2 direction) {
        // Ten steps of 14 pixels carry the knob 140 pixels from the centre. Normalizing makes that
        // distance independent of the length of the given direction.
        const Vector2 centre = ScreenOf("HUD/InputUi/AimInput");
        Vector2 at = centre;
        Frame([&] { Input::TouchDown(1, at); });
        for (int i = 0; i < 10; ++i) {
            at = at + direction.Normalized() * 14;
            Frame([&] { Input::TouchMove(1, at); });
        }
        Frame([&] { Input::TouchUp(1, at); });
    }
    size_t Played(const char* group) const { return audio ? audio->PlaysOf(group).size() : 0; }
    Vector3 At() const { return player->transform().position(); }
    Quarn::Item::Gun* Gun() const { return equip->EquipedGun.Get(); }

    GameObject* player = nullptr;
    TopDownController* controller = nullptr;
    QCharacterController* vitals = nullptr;
    TopDownShooter* shooter = nullptr;
    EquipController* equip = nullptr;
    Quarn::Inventory::QInventory* backpack = nullptr;
    NullAudioBackend* audio = nullptr;
};

TEST_F(ScriptedLevel, ThePlayerStandsAtTheStartWithTheStartingKitAndTheCameraOnIt) {
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(Layers::LayerToName(player->layer()), "Player");
    const Vector3 start = scene().Find("PlayerStart")->transform().position();
    EXPECT_NEAR(Vector3::Distance(At(), start), 0, 0.05f);
    ASSERT_NE(Gun(), nullptr);
    EXPECT_EQ(Gun()->weaponDB->ItemName, "P92 手枪");
    EXPECT_EQ(Gun()->BulletStack, 15);
    // These rounds lie in the backpack and exclude the 15 in the magazine, so the player starts
    // with 60.
    EXPECT_EQ(equip->CurrtentGunAllBullet, 45);
    int medicine = 0, food = 0;
    // Empty slots are skipped, and a consumable not named 罐头 counts as medicine.
    for (const auto& e : backpack->itemEntities)
        if (e->itemDB && e->itemDB->ItemType == Quarn::Item::ItemType::Consumables)
            ++(e->itemDB->ItemName == "罐头" ? food : medicine);
    EXPECT_EQ(medicine, 1);
    EXPECT_EQ(food, 1);
    // Every weapon of the catalogue has its hand and body models.
    for (const Quarn::Item::ItemDB* record : Quarn::Item::ItemCatalogue::Shared().All()) {
        const auto* weapon = record->As<Quarn::Item::WeaponDB>();
        if (!weapon || record->ItemType != Quarn::Item::ItemType::Weaponn) continue;
        EXPECT_NE(equip->WeaponHandEquip->GetWeapon(record->ItemID), nullptr) << record->ItemName;
        int shown = 0;
        for (const auto& m : equip->WeaponShows->EquipWeapons)
            shown += m->weaponDB == weapon;
        EXPECT_EQ(shown, 1) << record->ItemName;
    }
    // The magazine row shows the full magazine.
    auto* row = scene().Find("PlayerHud/BulletShows")->GetComponent<Quarn::Ui::BulletShows>();
    EXPECT_EQ(row->CurBulletAmount, 15);
    // CurBulletAmount is only the row's number; counting the active icons checks what it shows for
    // it.
    int lit = 0;
    for (const auto& icon : row->Bullets)
        lit += icon->gameObject().activeSelf();
    EXPECT_EQ(lit, 15);
    // The camera looks down on the player.
    Frames(30);
    EXPECT_NEAR(Camera::Main()->WorldToScreenPoint(At()).x, Input::screenSize().x / 2, 3.0f);
}

TEST_F(ScriptedLevel, TheMoveStickWalksAndRunsTheCharacterUntilStaminaRunsOut) {
    const Vector3 start = At();
    HoldMove({0, 40}, 60); // a short push walks, away from the camera
    // This is about one second of walking. The run below covers more than twice the ground in the
    // same number of frames, so the length of the push selects the gait.
    EXPECT_NEAR(At().z - start.z, 2.2f, 0.3f);
    EXPECT_NEAR(At().x - start.x, 0, 0.05f);
    EXPECT_GT(Played("FootstepGrass"), 0u);
    EXPECT_FLOAT_EQ(vitals->CurStamina, 100);

    const Vector3 before = At();
    HoldMove({150, 0}, 60); // a long push runs
    EXPECT_GT(At().x - before.x, 4.5f);
    // Running drains 8 stamina a second: 8 × 62 / 60 is about 8.3, leaving roughly 91.7.
    EXPECT_NEAR(vitals->CurStamina, 100 - 8 * 62 / 60.0f, 1.0f);

    // Run until empty: at exactly 0 the runner stops.
    vitals->CurStamina = 0.5f;
    // HoldMove would let go at the end, but here the stick must still be held when stamina is
    // gone. At 8 a second, 0.5 lasts about 0.06 s, or four frames, so ten are enough to empty it.
    const Vector2 centre = ScreenOf("HUD/InputUi/MoveInput");
    Frame([&] { Input::TouchDown(0, centre); });
    Frame([&] { Input::TouchMove(0, centre + Vector2{-150, 0}); });
    Frames(10);
    ASSERT_EQ(vitals->CurStamina, 0);
    const Vector3 spent = At();
    // With the stick still pushed the runner neither creeps on nor recovers; stamina is expected
    // back only after the release below.
    Frames(20);
    EXPECT_NEAR(Vector3::Distance(At(), spent), 0, 0.02f);
    EXPECT_EQ(vitals->CurStamina, 0);
    Frame([&] { Input::TouchUp(0, centre + Vector2{-150, 0}); });
    Frames(30);
    EXPECT_GT(vitals->CurStamina, 5);
}

TEST_F(ScriptedLevel, AimingAndTappingFiresPooledBulletsThatBreakTheBarrelThenTheButtonReloads) {
    GameObject* barrelObject = nullptr;
    for (auto* d : scene().FindObjectsOfType<Quarn::Ai::Destructible>())
        if (d->gameObject().name() == "Barrel" && Vector3::Distance(d->transform().position(), At()) < 8)
            barrelObject = &d->gameObject();
    ASSERT_NE(barrelObject, nullptr);
    auto* barrel = barrelObject->GetComponent<Quarn::Ai::Destructible>();
    const Vector3 toBarrel = barrelObject->transform().position() - At();

    // The camera looks along +Z, so screen right is +X and screen up is +Z.
    EnterFiringMode({toBarrel.x, toBarrel.z});
    auto* stick = scene().Find("HUD/InputUi/AimInput")->GetComponent<Quarn::TopDownInput::AimMobile>();
    ASSERT_TRUE(stick->ShooterMode);
    EXPECT_TRUE(controller->isAim);
    Frames(60); // the guide narrows
    EXPECT_LT(shooter->shootHelper->HalfAngle(), 2.2f);
    // A dot product above 0.99 means the player faces within about 8 degrees of the barrel.
    EXPECT_GT(Vector3::Dot(player->transform().forward(), toBarrel.Normalized()), 0.99f);

    int taps = 0;
    const Vector2 aimCentre = ScreenOf("HUD/InputUi/AimInput");
    // The number of hits needed is left open; the cap of 8 keeps the loop finite and below the 15
    // rounds loaded. Twenty frames give a bullet a third of a second to land before isDead is read
    // again.
    while (!barrel->isDead && taps < 8) {
        Tap(aimCentre);
        ++taps;
        Frames(20);
    }
    EXPECT_TRUE(barrel->isDead);
    EXPECT_FALSE(barrelObject->activeSelf());
    EXPECT_EQ(Gun()->BulletStack, 15 - taps);
    EXPECT_GE(Played("GunFirePistol"), static_cast<size_t>(taps));

    // The reload button fills the magazine from the backpack; the animation paces the next shot.
    Tap(ScreenOf("PlayerHud/ReloadButton"), 2);
    EXPECT_EQ(Gun()->BulletStack, 15);
    int rounds = 0;
    for (const auto& e : backpack->itemEntities)
        if (e->itemDB && e->itemDB->ItemType == Quarn::Item::ItemType::Ammo) rounds += e->ItemVolume;
    // Reloading moves rounds and loses none: after 3 taps the magazine takes 3, leaving 42 in the
    // backpack and 15 loaded.
    EXPECT_EQ(rounds, 45 - taps);
    Frames(3);
    EXPECT_TRUE(shooter->Reloading);
    // The magazine is full, so an unchanged count shows that the running reload blocked the shot.
    Tap(aimCentre);
    EXPECT_EQ(Gun()->BulletStack, 15);
    Frames(120);
    EXPECT_FALSE(shooter->Reloading);
    EXPECT_GT(Played("GunMagOut"), 0u);
    EXPECT_GT(Played("GunCocking"), 0u);
    Tap(aimCentre);
    EXPECT_EQ(Gun()->BulletStack, 14);
}

TEST_F(ScriptedLevel, HitsLimpDeathStopsTheStickAndRevivalGivesTenSecondsOfInvincibility) {
    // Kept because injury overwrites RunSpeed; the end of the test checks that revival restored
    // it.
    const float runSpeed = controller->RunSpeed;
    vitals->BeAttack(80);
    Frame();
    // 100 − 80 leaves 20, and one frame of regeneration at 0.5 a second adds 1/120.
    EXPECT_FLOAT_EQ(vitals->CurHealth, 20.0f + 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(player->GetComponent<Animator>()->GetLayerWeight(1), 1);
    EXPECT_FLOAT_EQ(controller->RunSpeed, vitals->InjureRunSpeed);
    EXPECT_GT(Played("PlayerHit"), 0u);
    const Vector3 before = At();
    HoldMove({150, 0}, 60);
    EXPECT_NEAR(At().x - before.x, vitals->InjureRunSpeed * 62 / 60.0f, 0.3f);

    vitals->BeAttack(30, At(), At() + Vector3{0, 0, 2});
    EXPECT_TRUE(vitals->isDead);
    EXPECT_TRUE(controller->isDead);
    EXPECT_GT(Played("PlayerDeath"), 0u);
    const Vector3 dead = At();
    HoldMove({150, 0}, 30);
    EXPECT_NEAR(Vector3::Distance(At(), dead), 0, 1e-3f);
    Frames(120);
    EXPECT_EQ(player->GetComponent<Animator>()->GetCurrentStateName(0), "Death");

    vitals->Revive();
    Frame();
    EXPECT_FALSE(controller->isDead);
    EXPECT_FLOAT_EQ(vitals->CurHealth, vitals->MaxHealth);
    EXPECT_EQ(Quarn::Ui::ToolTipsUI::Instance->WarningText->text(), "您的角色已复活，并获得10秒的无敌时间!");
    vitals->BeAttack(50);
    EXPECT_FLOAT_EQ(vitals->CurHealth, vitals->MaxHealth);
    HoldMove({150, 0}, 30);
    EXPECT_GT(At().x - dead.x, 2.5f);
    EXPECT_FLOAT_EQ(controller->RunSpeed, runSpeed);
    // The hold above and these ten seconds together outlast the invincibility. Health is read
    // right after the hit with no frame between, so regeneration adds nothing to MaxHealth − 50.
    RunFor(10);
    vitals->BeAttack(50);
    EXPECT_FLOAT_EQ(vitals->CurHealth, vitals->MaxHealth - 50);
}

TEST_F(ScriptedLevel, RunningOverAHillKeepsTheFeetOnTheGround) {
    // The hill of height 4 and radius 25 around (40, 30): run across it from its west foot.
    const Terrain* ground = Quarn::Manager::GameManager::Instance->CurTerrain->GetComponent<Terrain>();
    // x = 12 is 3 units outside the hill, which spans x from 15 to 65 on this line. Sampling the
    // height puts the player on the surface, so it starts neither buried nor falling.
    Vector3 foot{12, 0, 30};
    foot.y = ground->SampleHeight(foot);
    player->transform().SetPosition(foot);
    Frames(5);
    const Vector2 centre = ScreenOf("HUD/InputUi/MoveInput");
    Frame([&] { Input::TouchDown(0, centre); });
    Frame([&] { Input::TouchMove(0, centre + Vector2{150, 0}); });
    float highest = 0, worstGap = 0;
    // At 8 stamina a second, 600 frames cost 80 of the 100, so the runner cannot tire before the
    // frame limit.
    for (int i = 0; i < 600 && At().x < 68; ++i) {
        Frame();
        highest = std::max(highest, At().y);
        worstGap = std::max(worstGap, std::fabs(At().y - ground->SampleHeight(At())));
    }
    EXPECT_GT(At().x, 66);
    // Coming close to the height of 4 proves that the path led over the hill and not around its
    // side.
    EXPECT_GT(highest, 3.5f);
    EXPECT_LT(worstGap, 0.3f);
}

TEST_F(ScriptedLevel, GunsAndArmourSwapThroughTheEquipment) {
    const auto& catalogue = Quarn::Item::ItemCatalogue::Shared();
    auto rifle = Quarn::Item::NewItemEntity(catalogue.Find("ak47"), 1, 100);
    ASSERT_TRUE(backpack->Add(rifle));
    ASSERT_TRUE(backpack->Add(Quarn::Item::NewItemEntity(catalogue.Find("ammo_762"), 60)));
    ASSERT_TRUE(equip->Equiop(rifle));
    EXPECT_EQ(Gun()->weaponDB, catalogue.Find("ak47"));
    // Counts only rounds that fit the rifle; the 45 pistol rounds from the starting kit are left
    // out.
    EXPECT_EQ(equip->CurrtentGunAllBullet, 60);
    // The magazine row follows the new gun.
    EXPECT_EQ(scene().Find("PlayerHud/BulletShows")->GetComponent<Quarn::Ui::BulletShows>()->CurBulletAmount,
              0);
    // The new rifle starts with an empty magazine; this call fills it from the 60 rounds without
    // waiting for a frame.
    shooter->Reload();
    EXPECT_EQ(Gun()->BulletStack, 30);

    auto vest = Quarn::Item::NewItemEntity(catalogue.Find("kevlar_vest"), 1, 100);
    // The vest never went into the backpack, so finding it there after UnEquip shows that UnEquip
    // put it there.
    ASSERT_TRUE(equip->Equiop(vest));
    EXPECT_EQ(equip->BodyArmor, vest);
    ASSERT_TRUE(equip->UnEquip(vest));
    EXPECT_NE(backpack->IndexOf(vest.get()), -1);
    ASSERT_TRUE(equip->UnEquip(rifle));
    EXPECT_EQ(Gun(), nullptr);
}

TEST_F(ScriptedLevel, TheHeadlessSummaryCarriesThePlayer) {
    HoldMove({0, 40}, 30);
    const auto summary = Quarn::Level::Summarize(scene(), 3);
    ASSERT_TRUE(summary.contains("player"));
    const auto& p = summary["player"];
    EXPECT_EQ(p["alive"], true);
    EXPECT_DOUBLE_EQ(p["health"].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(p["stamina"].get<double>(), 100.0);
    EXPECT_NEAR(p["position"][2].get<double>(), At().z, 1e-3);
    EXPECT_EQ(p["gun"], "p92");
    EXPECT_EQ(p["magazine"], 15);
}

} // namespace
