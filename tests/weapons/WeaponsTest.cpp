/*
 * Drives a small hand-built game scene through equipping, reloading, aiming and firing, and checks
 * the state left behind. GoogleTest builds a new fixture for each test, so the backpack, magazines
 * and event counters start fresh. A test stocks the backpack, equips a stack, then either calls
 * the gun directly or writes the input fields that the shooter reads. Input and animation take
 * effect only when the scene is stepped, so the number of steps between an action and its check is
 * part of the test. Later expectations lean on the numbers set in the fixture constructor.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Ai/Destructible.h"
#include "game/Controller/EquipController.h"
#include "game/Controller/PlayerAnimation.h"
#include "game/Controller/TopDownController.h"
#include "game/Controller/TopDownShooter.h"
#include "game/Inventory/QInventory.h"
#include "game/Item/ArmorDB.h"
#include "game/Item/Gun.h"
#include "game/Item/GunDB.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Item/MeleeWeapon.h"
#include "game/Item/WeaponHandEquip.h"
#include "game/Item/WeaponShows.h"
#include "game/Manager/PoolManager.h"
#include "game/Projectile/Bullet.h"
#include "game/TopDownInput/AimMobile.h"
#include "game/TopDownInput/TopDownInput.h"
#include "game/Ui/BulletShows.h"
#include "game/Ui/ShootHelper.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <map>

using namespace engine;
using Quarn::Controller::EquipController;
using Quarn::Item::Gun;
using Quarn::Item::ItemEntityPtr;
using Quarn::Item::NewItemEntity;
namespace Item = Quarn::Item;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The content root is set on each call, ahead of Shared(), so a lookup does not depend on a
// fixture having been constructed first.
const Item::ItemCatalogue& Catalogue() {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    return Item::ItemCatalogue::Shared();
}
// The null check is non-fatal: an unknown id is reported and null is still returned. Callers that
// dereference the result straight away, as Model does, need an id that is in the catalogue.
const Item::ItemDB* Record(const char* id) {
    const Item::ItemDB* record = Catalogue().Find(id);
    EXPECT_NE(record, nullptr) << id;
    return record;
}

// A character with a backpack, equipment, hand and body models for the P92, the AK-47 and the machete
// (but none for the M249), the shooter with its two guides, a bullet pool and the player's animator.
class Weapons : public testing_support::SceneFixture {
protected:
    // The order matters here. The content root and the player animation registration come before
    // the animator loads its JSON controller, and the shooter exists before Guide() stores a
    // pointer to it. The build scope stays open until the constructor ends, so it covers all the
    // objects created below it.
    Weapons() {
        Content::SetRoot(HOLDOUT_CONTENT_DIR);
        Quarn::Controller::RegisterPlayerAnimation(AnimatorRegistry::Global());
        Layers::ResetToDefaults();
        scene().Service<AudioManager>().SetBackend(backend);
        Scene::BuildScope build(scene());
        input = &Create("Input").AddComponent<Quarn::TopDownInput::TopDownInput>();

        pools = &Create("PoolManager").AddComponent<Quarn::Manager::PoolManager>();
        // The factory creates its object in the scene passed to it instead of going through the
        // fixture, because the pool calls for bullets on its own.
        const Template& bullet = scene().Templates().Add("Bullet", [](Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("Bullet");
            go.AddComponent<Rigidbody>();
            auto& b = go.AddComponent<Quarn::Projectile::Bullet>();
            b.BulletSpeed = 60;
            b._CheckDistance = 1.2f;
            return go;
        });
        auto& poolObject = Create("BulletPool", &pools->transform());
        bulletPool = &poolObject.AddComponent<ObjectPool>();
        bulletPool->Configure(bullet, 64);
        pools->BulletPool = bulletPool;

        player = &Create("Player");
        // The player sits on layer 8 while the attack mask below holds only layer 0, so the
        // character's own capsule is outside what its shots may hit.
        player->SetLayer(8);
        auto& capsule = player->AddComponent<CharacterController>();
        capsule.center = {0, 0.9f, 0};
        animator = &player->AddComponent<Animator>(AnimatorController::LoadContent("anim/player.json"));
        backpack = &player->AddComponent<Quarn::Inventory::QInventory>();
        // Several tests fill the backpack by counting to six, so changing this capacity breaks
        // their free-slot arithmetic.
        backpack->SetCapacity(6);
        // Counts change notifications. Tests that care about one particular action reset the
        // counter to zero just before it.
        backpack->UpdateEvent.AddListener([this] { ++backpackEvents; });
        controller = &player->AddComponent<Quarn::Controller::TopDownController>();
        controller->ActiveController = true;
        controller->characterController = &capsule;
        shooter = &player->AddComponent<Quarn::Controller::TopDownShooter>();
        shooter->AimRotateSpeed = 1000;
        shooter->RayHeight = 1;
        shooter->RayDistance = 10;
        // Both spreads are full angles. The guides are checked against half of them, so 20
        // narrowing to 4 reads as a half angle of 10 narrowing to 2, over a LockTime of one
        // second.
        shooter->StartBulletSpread = 20;
        shooter->EndBulletSpread = 4;
        shooter->LockTime = 1;
        shooter->AttackLayer = LayerMask::Of(0);
        equip = &player->AddComponent<EquipController>();
        equip->EquipmentGunEvent.AddListener([this] { ++gunEvents; });

        auto& hands = Create("Hands", &player->transform());
        // The sideways offset of 0.3 is repeated in the barrel test, which places its barrel and
        // target at x = 0.3 so that the shot runs straight ahead from the hands.
        hands.transform().SetLocalPosition({0.3f, 1, 0.3f});
        equip->WeaponHandEquip = &hands.AddComponent<Item::WeaponHandEquip>();
        auto& back = Create("Back", &player->transform());
        equip->WeaponShows = &back.AddComponent<Item::WeaponShows>();
        // Each weapon gets two models under the same id, one in the hands and one on the back. The
        // tests tell them apart through the two maps, since which of them is active depends on
        // aiming and reloading.
        for (const char* id : {"p92", "ak47", "machete"}) {
            hand[id] = &Model(hands, id);
            shown[id] = &Model(back, id);
        }
        shooter->shootHelper = &Guide("AimGuide");
        shooter->ShowAimui = &Guide("ShowAimGuide");
        aimStick = &Create("AimStick").AddComponent<Quarn::TopDownInput::AimMobile>();
        shooter->Aimui = aimStick;
    }

    // The record's type picks the component: a gun record gives a Gun with the ammunition type
    // copied from the record, and any other weapon record gives a MeleeWeapon. The id must name a
    // weapon, because the result of the first cast is used without a check.
    Item::Weapon& Model(GameObject& parent, const char* id) {
        auto& go = Create(id, &parent.transform());
        const auto* weapon = Record(id)->As<Item::WeaponDB>();
        if (const auto* gunRecord = weapon->As<Item::GunDB>()) {
            auto& gun = go.AddComponent<Gun>();
            gun.weaponDB = weapon;
            gun.ammoType = gunRecord->AmmoType;
            gun.FireSound = "Fire";
            return gun;
        }
        auto& melee = go.AddComponent<Item::MeleeWeapon>();
        melee.weaponDB = weapon;
        return melee;
    }
    // Builds a guide with two edge lines and a centre ray under the player. The helper keeps the
    // shooter pointer as it is at this moment, so this must run after the shooter has been added.
    Quarn::Ui::ShootHelper& Guide(const char* name) {
        auto& root = CreateUiObject(scene(), name, &player->transform());
        auto& helper = root.AddComponent<Quarn::Ui::ShootHelper>();
        helper.topDownShooter = shooter;
        helper.EndLengthScale = 1.5f;
        helper.LeftLine =
            CreateUiObject(scene(), "LeftLine", &root.transform()).GetComponent<RectTransform>();
        helper.RightLine =
            CreateUiObject(scene(), "RightLine", &root.transform()).GetComponent<RectTransform>();
        helper.CenterRay =
            CreateUiObject(scene(), "CenterRay", &root.transform()).GetComponent<RectTransform>();
        return helper;
    }
    // Puts a new stack in the backpack and returns it.
    ItemEntityPtr Give(const char* id, int amount = 1, float durability = 100) {
        // The entity that is returned is the one handed to the backpack, so tests can later find
        // it by pointer with IndexOf or compare it with a slot's content.
        ItemEntityPtr e = NewItemEntity(Record(id), amount, durability);
        EXPECT_TRUE(backpack->Add(e)) << id;
        return e;
    }
    // Puts a new stack into that very slot, without stacking onto others.
    ItemEntityPtr Put(const char* id, int amount, int index) {
        ItemEntityPtr e = NewItemEntity(Record(id), amount, 0);
        EXPECT_TRUE(backpack->Add(e, index)) << id;
        return e;
    }
    // Gives null when no gun is equipped, so tests that dereference it first assert that equipping
    // succeeded.
    Gun* HeldGun() const { return equip->EquipedGun.Get(); }
    // The cast is unchecked, so the id must be that of a gun; the machete's model is a
    // MeleeWeapon. An id without a hand model makes at() throw.
    Gun& GunModel(const char* id) { return static_cast<Gun&>(*hand.at(id)); }
    int FreeSlots() const { return backpack->HaveSpaceNumber(); }
    // Writes the input state directly, bypassing the stick. It stays set until a test clears
    // isAim, and the shooter reacts on the next step.
    void Aim(Vector2 direction) {
        input->isAim = true;
        input->AimDirection = direction;
    }

    // Default member initializers run before the constructor body, so the backend already exists
    // when it is handed to the audio manager. Keeping a reference here lets tests ask it which
    // sounds were played.
    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    Quarn::TopDownInput::TopDownInput* input = nullptr;
    Quarn::Manager::PoolManager* pools = nullptr;
    ObjectPool* bulletPool = nullptr;
    GameObject* player = nullptr;
    Animator* animator = nullptr;
    Quarn::Inventory::QInventory* backpack = nullptr;
    Quarn::Controller::TopDownController* controller = nullptr;
    Quarn::Controller::TopDownShooter* shooter = nullptr;
    EquipController* equip = nullptr;
    Quarn::TopDownInput::AimMobile* aimStick = nullptr;
    // Pointers to components that belong to the scene's objects; the maps own nothing.
    std::map<std::string, Item::Weapon*> hand, shown;
    int backpackEvents = 0, gunEvents = 0;
};

// ---------------------------------------------------------------------------------------------
// Equipping

TEST_F(Weapons, EveryModelStartsHiddenAndTheFirstGunGoesToTheHandsFromTheBackpack) {
    // The models are active when created, and it takes one step of the scene before they can be
    // expected hidden.
    Step();
    for (auto& [id, model] : hand)
        EXPECT_FALSE(model->gameObject().activeSelf()) << id;
    for (auto& [id, model] : shown)
        EXPECT_FALSE(model->gameObject().activeSelf()) << id;
    ItemEntityPtr pistol = Give("p92", 1, 80);
    Give("ammo_9mm", 40);
    Give("ammo_762", 30);
    ASSERT_TRUE(equip->Equiop(pistol));
    EXPECT_EQ(HeldGun(), hand["p92"]);
    EXPECT_EQ(HeldGun()->_itemEntity, pistol);
    EXPECT_FLOAT_EQ(HeldGun()->CurDurability, 80);
    EXPECT_EQ(backpack->IndexOf(pistol.get()), -1);
    EXPECT_TRUE(shown["p92"]->gameObject().activeSelf());
    EXPECT_FALSE(hand["p92"]->gameObject().activeSelf()); // in the hands only while aiming
    // Only the 9 mm rounds fit the pistol: 40 are counted and the 30 rounds of 7.62 are left out.
    EXPECT_EQ(equip->CurrtentGunAllBullet, 40);
    EXPECT_EQ(gunEvents, 1);
}

TEST_F(Weapons, AGunWithoutAHandModelIsRefusedAndNothingChanges) {
    Step();
    ItemEntityPtr pistol = Give("p92");
    ASSERT_TRUE(equip->Equiop(pistol));
    ItemEntityPtr mg = Give("m249");
    // A copy of the whole slot list, so the later comparison catches a stack that moved as well as
    // one that vanished.
    const auto before = backpack->itemEntities;
    EXPECT_FALSE(equip->Equiop(mg));
    EXPECT_EQ(HeldGun(), hand["p92"]);
    EXPECT_EQ(backpack->itemEntities, before);
    EXPECT_TRUE(shown["p92"]->gameObject().activeSelf());
    EXPECT_EQ(gunEvents, 1);

    // With empty hands, too.
    ASSERT_TRUE(equip->UnEquip(pistol));
    EXPECT_FALSE(equip->Equiop(mg));
    EXPECT_EQ(HeldGun(), nullptr);
}

TEST_F(Weapons, SwappingGunsNeedsOneFreeSlotForTheOldGun) {
    Step();
    ItemEntityPtr pistol = Give("p92", 1, 70);
    ASSERT_TRUE(equip->Equiop(pistol));
    ItemEntityPtr rifle = Give("ak47", 1, 90);
    // Together with the rifle these four take five of the six slots, leaving exactly the one free
    // slot that the swap needs.
    for (const char* filler : {"bandage", "medkit", "canned_food", "water_bottle"})
        Give(filler);
    ASSERT_EQ(FreeSlots(), 1);
    int replaced = 0;
    equip->ReplaceMeleeWeaponEvent.AddListener([&] { ++replaced; });

    ASSERT_TRUE(equip->Equiop(rifle));
    EXPECT_EQ(HeldGun(), hand["ak47"]);
    EXPECT_FLOAT_EQ(HeldGun()->CurDurability, 90);
    EXPECT_EQ(backpack->IndexOf(rifle.get()), -1);
    EXPECT_EQ(FreeSlots(), 1); // the rifle's slot went to the pistol
    // The pistol lands in slot 0 although slot 5 is free too, which shows that the rifle leaves
    // the backpack before the old gun is put in.
    const ItemEntityPtr old = backpack->Get(0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->itemDB, Record("p92"));
    // The old gun comes back with its own durability of 70, not the 90 of the rifle that replaced
    // it.
    EXPECT_FLOAT_EQ(old->CurDurability, 70);
    EXPECT_FALSE(shown["p92"]->gameObject().activeSelf());
    EXPECT_TRUE(shown["ak47"]->gameObject().activeSelf());
    EXPECT_EQ(gunEvents, 2);
    EXPECT_EQ(replaced, 1);

    // A full backpack has no room for the gun coming off.
    Give("ammo_9mm", 10);
    ASSERT_EQ(FreeSlots(), 0);
    // The pistol would vacate slot 0 by being equipped, yet the swap is still refused: a free slot
    // has to exist beforehand.
    EXPECT_FALSE(equip->Equiop(old));
    EXPECT_EQ(HeldGun(), hand["ak47"]);
    EXPECT_EQ(backpack->Get(0), old);
}

TEST_F(Weapons, TheMeleeWeaponHasItsOwnSlot) {
    Step();
    ItemEntityPtr machete = Give("machete", 1, 55);
    ASSERT_TRUE(equip->Equiop(machete));
    EXPECT_EQ(equip->EquipedMeleeWeapon.Get(), hand["machete"]);
    EXPECT_FLOAT_EQ(equip->EquipedMeleeWeapon->CurDurability, 55);
    EXPECT_TRUE(shown["machete"]->gameObject().activeSelf());
    EXPECT_EQ(HeldGun(), nullptr);
    // The crowbar has no model under this character.
    EXPECT_FALSE(equip->Equiop(Give("crowbar")));
    // The second argument names the backpack slot to put the weapon in; without it the backpack
    // picks the place.
    ASSERT_TRUE(equip->UnEquip(machete, 4));
    EXPECT_EQ(backpack->Get(4), machete);
    EXPECT_EQ(equip->EquipedMeleeWeapon.Get(), nullptr);
}

TEST_F(Weapons, AHelmetOverAWornHelmetNeedsRoomInTheBackpack) {
    Step();
    const auto* helmetRecord = Record("tactical_helmet");
    ItemEntityPtr worn = NewItemEntity(helmetRecord, 1, 100);
    ASSERT_TRUE(equip->Equiop(worn)); // armour is not taken out of the backpack here
    EXPECT_EQ(equip->HeadArmor, worn);
    ItemEntityPtr spare = NewItemEntity(helmetRecord, 1, 40);
    // Each call of ten bandages takes up a slot of its own, so six calls fill the backpack.
    for (int i = 0; i < 6; ++i)
        Give("bandage", 10);
    ASSERT_EQ(FreeSlots(), 0);
    EXPECT_FALSE(equip->Equiop(spare));
    EXPECT_EQ(equip->HeadArmor, worn);
    EXPECT_EQ(backpack->IndexOf(worn.get()), -1);

    // Slot 5 is now the only free one, so that is where the helmet being replaced must turn up.
    ASSERT_TRUE(backpack->Remove(5));
    ASSERT_TRUE(equip->Equiop(spare));
    EXPECT_EQ(equip->HeadArmor, spare);
    EXPECT_EQ(backpack->Get(5), worn);
}

TEST_F(Weapons, EachArmourPartFillsItsOwnSlotAndComesOffIntoTheBackpack) {
    Step();
    // Pointers to members let one loop check that each piece lands in its matching field. A new
    // kind of armour only needs another row.
    const std::pair<const char*, ItemEntityPtr EquipController::*> parts[] = {
        {"tactical_helmet", &EquipController::HeadArmor},
        {"kevlar_vest", &EquipController::BodyArmor},
        {"camo_jacket", &EquipController::TopsArmor},
        {"combat_trousers", &EquipController::LegArmor},
        {"army_boots", &EquipController::ShoesArmor},
        {"tactical_gloves", &EquipController::HandArmor},
        {"gas_mask", &EquipController::FaceArmor},
        {"hiking_backpack", &EquipController::KnapsackArmor},
    };
    for (const auto& [id, slot] : parts) {
        ItemEntityPtr piece = NewItemEntity(Record(id), 1, 10);
        ASSERT_TRUE(equip->Equiop(piece)) << id;
        EXPECT_EQ(equip->*slot, piece) << id;
    }
    // Held separately because the equipment field gets a different entity once the boots are off.
    ItemEntityPtr boots = equip->ShoesArmor;
    ASSERT_TRUE(equip->UnEquip(boots, 3));
    EXPECT_EQ(backpack->Get(3), boots);
    // An empty equipment slot holds an entity without a record, not a null pointer, so emptiness
    // is tested through itemDB.
    EXPECT_EQ(equip->ShoesArmor->itemDB, nullptr);
    EXPECT_FALSE(equip->UnEquip(boots)); // the slot is empty now
}

TEST_F(Weapons, TakingOffNeedsSomethingWornAndRoomForIt) {
    Step();
    ItemEntityPtr pistol = Give("p92");
    EXPECT_FALSE(equip->UnEquip(pistol)); // nothing held yet
    ASSERT_TRUE(equip->Equiop(pistol));
    // The pistol has already left the backpack, so six stacks fit and nothing is free for taking
    // it off.
    for (int i = 0; i < 6; ++i)
        Give("bandage", 10);
    EXPECT_FALSE(equip->UnEquip(pistol));
    EXPECT_EQ(HeldGun(), hand["p92"]);
    ASSERT_TRUE(backpack->Remove(2));
    ASSERT_TRUE(equip->UnEquip(pistol));
    EXPECT_EQ(HeldGun(), nullptr);
    EXPECT_EQ(backpack->Get(2), pistol);
    EXPECT_FALSE(equip->Equiop(NewItemEntity(Record("ammo_9mm"), 5))); // not equipment
    EXPECT_FALSE(equip->Equiop(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Magazine and reload

TEST_F(Weapons, ReloadTakesWholeStacksFirstThenPartOfTheNext) {
    Step();
    Gun& rifle = GunModel("ak47");
    // The 9 mm stack sits between the two usable ones to show that it is skipped. Filling 30
    // rounds takes all 20 of the first stack and 10 of the second, leaving 10.
    ItemEntityPtr first = Put("ammo_762", 20, 0);
    ItemEntityPtr other = Put("ammo_9mm", 20, 1);
    ItemEntityPtr second = Put("ammo_762", 20, 2);
    rifle.BulletStack = 0;
    backpackEvents = 0;
    ASSERT_TRUE(rifle.Reload());
    EXPECT_EQ(rifle.BulletStack, 30);
    EXPECT_EQ(backpack->IndexOf(first.get()), -1);
    // A used-up stack leaves an entity without a record in its slot, as with empty equipment
    // slots.
    EXPECT_EQ(backpack->Get(0)->itemDB, nullptr);
    EXPECT_EQ(second->ItemVolume, 10);
    EXPECT_EQ(other->ItemVolume, 20);
    // Only a lower bound, since how many notifications one reload raises is not fixed here.
    EXPECT_GE(backpackEvents, 1);

    // A full magazine reloads without touching the backpack.
    backpackEvents = 0;
    ASSERT_TRUE(rifle.Reload());
    EXPECT_EQ(second->ItemVolume, 10);

    // A partial magazine tops up; with nothing left to take the reload fails.
    rifle.BulletStack = 25;
    ASSERT_TRUE(rifle.Reload());
    EXPECT_EQ(rifle.BulletStack, 30);
    EXPECT_EQ(second->ItemVolume, 5);
    rifle.BulletStack = 0;
    ASSERT_TRUE(rifle.Reload());
    EXPECT_EQ(rifle.BulletStack, 5);
    EXPECT_EQ(backpack->IndexOf(second.get()), -1);
    rifle.BulletStack = 0;
    EXPECT_FALSE(rifle.Reload());
    // One round more than the magazine holds is refused too, while exactly 30 succeeded above.
    rifle.BulletStack = 31;
    EXPECT_FALSE(rifle.Reload());
}

// The round count lives on the hand model's Gun component, which stays in the scene while the item
// entity moves between backpack and hands. Hence the 7 rounds are still there after putting the
// gun back on.
TEST_F(Weapons, TheMagazineBelongsToTheModelAcrossTakingOffAndPuttingOn) {
    Step();
    ItemEntityPtr pistol = Give("p92");
    ASSERT_TRUE(equip->Equiop(pistol));
    HeldGun()->BulletStack = 7;
    ASSERT_TRUE(equip->UnEquip(pistol));
    ASSERT_TRUE(equip->Equiop(pistol));
    EXPECT_EQ(HeldGun()->BulletStack, 7);
}

// ---------------------------------------------------------------------------------------------
// Firing

TEST_F(Weapons, TheCooldownAllowsOneShotPerFireCd) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Gun& gun = *HeldGun();
    // At 60 steps a second the cooldown lasts six steps, so a shot after three is refused and one
    // after six goes through.
    gun.FireCd = 0.1f;
    gun.BulletStack = 10;
    auto& target = Create("Target");
    target.transform().SetPosition({0, 1, 10});
    Step();
    EXPECT_TRUE(gun.Fire(&target, nullptr, LayerMask::All()));
    Step(3); // 0.05 s
    EXPECT_FALSE(gun.Fire(&target, nullptr, LayerMask::All()));
    Step(3);
    EXPECT_TRUE(gun.Fire(&target, nullptr, LayerMask::All()));
    // Two shots out of three attempts: the refused one costs no round and takes no bullet from the
    // pool.
    EXPECT_EQ(gun.BulletStack, 8);
    EXPECT_EQ(bulletPool->ActiveCount(), 2);
    EXPECT_EQ(backend->PlaysOf("Fire").size(), 0u); // no bank: nothing audible, and nothing breaks
    gun.BulletStack = 0;
    // Ten steps outlast the cooldown, so the empty magazine is the only reason left for the
    // refusal.
    Step(10);
    EXPECT_FALSE(gun.Fire(&target, nullptr, LayerMask::All()));
}

TEST_F(Weapons, BulletsLeaveWithinTheGuidesHalfAngle) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Gun& gun = *HeldGun();
    // More than a normal magazine, so that 150 shots run without reloading.
    gun.BulletStack = 200;
    auto& target = Create("Target");
    target.transform().SetPosition({0, 1.5f, 20});
    Quarn::Ui::ShootHelper& guide = *shooter->shootHelper;
    guide.RightLine->SetRoll(2);
    ASSERT_NEAR(guide.HalfAngle(), 2, 1e-4f);
    // A fixed seed makes the scatter, and so the widest angle checked at the end, the same on
    // every run.
    Random::Seed(7);
    float widest = 0;
    for (int i = 0; i < 150; ++i) {
        // Resetting the time of the last shot lifts the cooldown, so the loop can fire repeatedly
        // without stepping the scene.
        gun.LastFireTime = 0;
        ASSERT_TRUE(gun.Fire(&target, &guide, LayerMask::None()));
        GameObject* bullet = nullptr;
        // CanCheck marks the bullet just fired. The loop at the end of each pass clears it on all
        // bullets, so the next pass finds only its own.
        for (auto* b : scene().FindObjectsOfType<Quarn::Projectile::Bullet>())
            if (b->CanCheck) bullet = &b->gameObject();
        ASSERT_NE(bullet, nullptr);
        // The bullet's rotation is measured relative to the straight line to the target, so what
        // remains is the scatter alone.
        const Quaternion aim =
            Quaternion::LookRotation(target.transform().position() - bullet->transform().position());
        const Vector3 off = (Quaternion::Inverse(aim) * bullet->transform().rotation()).EulerAngles();
        // Euler angles may come back as 0 to 360, so a deviation of -1.5 degrees can read as 358.5
        // and has to be folded back before comparing.
        const float pitch = off.x > 180 ? off.x - 360 : off.x, heading = off.y > 180 ? off.y - 360 : off.y;
        EXPECT_LE(std::fabs(pitch), 2.05f);
        EXPECT_LE(std::fabs(heading), 2.05f);
        widest = std::max({widest, std::fabs(pitch), std::fabs(heading)});
        for (auto* b : scene().FindObjectsOfType<Quarn::Projectile::Bullet>())
            b->CanCheck = false;
    }
    // Without this lower bound, bullets that all flew perfectly straight would pass as well.
    EXPECT_GT(widest, 1.5f); // the scatter does use the cone
}

TEST_F(Weapons, BulletsBreakADestructibleBarrel) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Gun& gun = *HeldGun();
    gun.BulletStack = 5;
    auto& barrel = Create("Barrel");
    barrel.transform().SetPosition({0.3f, 0, 8});
    barrel.AddComponent<BoxCollider>().SetSize({1, 2, 1});
    auto& health = barrel.AddComponent<Quarn::Ai::Destructible>();
    health.MaxHealth = health.CurHealth = 60;
    auto& target = Create("Target");
    target.transform().SetPosition({0.3f, 1, 8});
    Step();
    ASSERT_TRUE(gun.Fire(&target, nullptr, LayerMask::Of(0)));
    // Long enough for the bullet to reach the barrel 8 units ahead. One hit takes 30 of the 60
    // health, so the second one destroys it.
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(health.CurHealth, 30);
    gun.LastFireTime = 0;
    ASSERT_TRUE(gun.Fire(&target, nullptr, LayerMask::Of(0)));
    RunFor(0.3f);
    EXPECT_TRUE(health.isDead);
    // Both bullets must have gone back to the pool after hitting.
    EXPECT_EQ(bulletPool->ActiveCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Aiming, the guide and the shooter

TEST_F(Weapons, TheGuideNarrowsWithAnOutCircularEaseAndRestartsOnANewAim) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Quarn::Ui::ShootHelper& guide = *shooter->shootHelper;
    Aim({0, 1});
    Step();
    EXPECT_TRUE(shooter->ShowAimui->gameObject().activeSelf());
    EXPECT_FALSE(guide.gameObject().activeSelf());
    EXPECT_NEAR(shooter->ShowAimui->HalfAngle(), 10, 1e-3f);

    // Another tween running elsewhere in the game (a damage number, a tip) plays on when firing mode starts.
    auto& other = Create("Other");
    // Runs for ten seconds, well beyond this test, so it can only become inactive if starting the
    // guide's tween stops others in the same manager.
    Tween elsewhere = TweenManager::Of(scene()).LocalMove(other.transform(), {5, 0, 0}, 10);
    Step();
    aimStick->ShooterMode = true;
    Step(); // enters firing mode
    EXPECT_TRUE(elsewhere.IsActive());
    EXPECT_TRUE(guide.gameObject().activeSelf());
    EXPECT_FALSE(shooter->ShowAimui->gameObject().activeSelf());
    EXPECT_NEAR(guide.HalfAngle(), 10, 1e-3f);
    Step(30); // 0.5 s of tween time
    // Halfway through the one-second lock, an out-circular ease has covered sqrt(1 - 0.5 * 0.5) =
    // 0.866 of the way, so the half angle is 10 - 8 * 0.866, about 3.07. A linear ease would give
    // 6.
    EXPECT_NEAR(guide.HalfAngle(), 10 - 8 * std::sqrt(0.75f), 0.02f);
    // That makes 65 steps in firing mode, just past the lock time, so the guide rests at half of
    // the end spread.
    Step(35);
    EXPECT_NEAR(guide.HalfAngle(), 2, 1e-3f);
    // The ray's width shrinks with the spread, 4 / 20 * 1.5 = 0.3, while its length takes the full
    // end scale of 1.5.
    EXPECT_NEAR(guide.CenterRay->localScale().x, 4.0f / 20 * 1.5f, 1e-4f);
    EXPECT_NEAR(guide.CenterRay->localScale().y, 1.5f, 1e-4f);

    input->isAim = false;
    Step();
    EXPECT_FALSE(guide.gameObject().activeSelf());
    // Firing mode is still on, so the new aim shows the narrowing guide at once, and it must start
    // from 10 again instead of the 2 it had reached.
    Aim({0, 1});
    Step();
    EXPECT_NEAR(guide.HalfAngle(), 10, 1e-3f);
    Step(30);
    EXPECT_NEAR(guide.HalfAngle(), 10 - 8 * std::sqrt(0.75f), 0.02f);
}

TEST_F(Weapons, AimingTurnsTheCharacterByTheStickAndPutsTheTargetAhead) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Aim({1, 0});
    Step(2);
    // A dot product above 0.999 means within about 2.6 degrees of the stick's direction after two
    // steps.
    EXPECT_GT(Vector3::Dot(player->transform().forward(), Vector3::Right()), 0.999f);
    // The target lies at the shooter's ray height of 1 above the player's origin and its ray
    // distance of 10 ahead.
    const Vector3 expected =
        player->transform().position() + Vector3{0, 1, 0} + player->transform().forward() * 10;
    EXPECT_NEAR(Vector3::Distance(shooter->AimTarget->transform().position(), expected), 0, 1e-3f);
    // The aiming animation state puts the gun in the hands.
    EXPECT_TRUE(hand["p92"]->gameObject().activeSelf());
    input->isAim = false;
    // The hand model is hidden again by the animation state changing, not by the input itself, so
    // the animator is given some steps.
    Step(10);
    EXPECT_FALSE(hand["p92"]->gameObject().activeSelf());
}

TEST_F(Weapons, ATapMadeWhileNotAimingWaitsForTheFirstAimingFrame) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    HeldGun()->BulletStack = 3;
    int shots = 0;
    shooter->FireEvent.AddListener([&] { ++shots; });
    // The tap is a flag that only an aiming frame consumes, so it is still set after five steps
    // without aiming.
    input->Fire = true;
    Step(5);
    EXPECT_TRUE(input->Fire);
    EXPECT_EQ(shots, 0);
    Aim({0, 1});
    Step();
    EXPECT_FALSE(input->Fire);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(HeldGun()->BulletStack, 2);
    EXPECT_TRUE(animator->GetBool("Fire"));
    // The animator's flag lasts a single frame, so one tap cannot trigger a second firing
    // animation.
    Step();
    EXPECT_FALSE(animator->GetBool("Fire"));
}

TEST_F(Weapons, TheReloadAnimationsEventsPaceFiring) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Give("ammo_9mm", 30);
    Gun& gun = *HeldGun();
    gun.BulletStack = 2;
    gun.MagOutSound = "MagOut";
    int reloads = 0, shots = 0;
    shooter->ReloadEvent.AddListener([&] { ++reloads; });
    shooter->FireEvent.AddListener([&] { ++shots; });
    Aim({0, 1});
    Step(3);

    // Loads 13 rounds on top of the 2 already there, leaving 30 - 13 = 17 in the backpack. The
    // total shown for the gun stays stale until it is recounted explicitly.
    shooter->Reload();
    EXPECT_EQ(gun.BulletStack, 15); // the magazine is full at once
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(equip->CurrtentGunAllBullet,
              0); // counted when the gun was equipped, before the ammunition came
    equip->UpdateCurrtentGunAllBullet();
    EXPECT_EQ(equip->CurrtentGunAllBullet, 17);
    // The Reloading flag is raised by an event in the animation and not by Reload() itself, so
    // some steps must pass before it can be seen.
    Step(5); // the start event comes a fiftieth into the animation
    EXPECT_TRUE(shooter->Reloading);
    EXPECT_EQ(animator->GetCurrentStateName(2), "Reload");
    // A tap during the reload is used up, so it does not fire by itself once the reload has
    // finished.
    input->Fire = true;
    Step();
    EXPECT_FALSE(input->Fire); // consumed without a shot
    EXPECT_EQ(shots, 0);
    shooter->Reload(); // ignored while reloading
    EXPECT_EQ(reloads, 1);

    // Runs past the animation's closing event, which clears the flag and allows firing again.
    RunFor(1.8f);
    EXPECT_FALSE(shooter->Reloading);
    input->Fire = true;
    Step();
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(gun.BulletStack, 14);

    // A full magazine still plays the reload and raises the hook.
    gun.BulletStack = 15;
    shooter->Reload();
    EXPECT_EQ(reloads, 2);
}

TEST_F(Weapons, AReloadWithoutAmmunitionDoesNothing) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    HeldGun()->BulletStack = 0;
    int reloads = 0;
    shooter->ReloadEvent.AddListener([&] { ++reloads; });
    // With no ammunition in the backpack the gun's reload fails, so neither the event nor the
    // animation follows.
    shooter->Reload();
    Step(10);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(shooter->Reloading);
}

TEST_F(Weapons, TheReloadShowsTheGunInTheHandsWhenNotAiming) {
    Step();
    ASSERT_TRUE(equip->Equiop(Give("p92")));
    Give("ammo_9mm", 30);
    shooter->Reload();
    Step(5);
    EXPECT_TRUE(shooter->Reloading);
    EXPECT_TRUE(hand["p92"]->gameObject().activeSelf());
    // Once the reload animation is over, nothing else keeps the gun in the hands, as the character
    // is not aiming.
    RunFor(2.0f);
    EXPECT_FALSE(shooter->Reloading);
    EXPECT_FALSE(hand["p92"]->gameObject().activeSelf());
}

// The magazine row.
TEST_F(Weapons, TheMagazineRowMirrorsTheMagazine) {
    auto& row = CreateUiObject(scene(), "BulletShows", nullptr);
    for (int i = 0; i < 5; ++i)
        CreateUiObject(scene(), "Bullet", &row.transform()).AddComponent<Image>();
    auto& shows = row.AddComponent<Quarn::Ui::BulletShows>();
    shows.equipController = equip;
    // The row needs this step to collect its five child images and to hide itself, as no gun is
    // equipped yet.
    Step();
    EXPECT_FALSE(row.activeSelf()); // no gun
    ASSERT_EQ(shows.Bullets.size(), 5u);

    ASSERT_TRUE(equip->Equiop(Give("p92")));
    // The row does not follow the magazine by itself; it changes when one of its update methods is
    // called.
    HeldGun()->BulletStack = 3;
    shows.UpdateBullet();
    EXPECT_TRUE(row.activeSelf());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shows.Bullets[i]->gameObject().activeSelf(), i < 3) << i;
    // The count must already be lowered before this call: with 2 rounds left, the image at index 2
    // goes dark and those below it stay.
    HeldGun()->BulletStack = 2;
    shows.FireUpdateBullet();
    EXPECT_FALSE(shows.Bullets[2]->gameObject().activeSelf());
    EXPECT_TRUE(shows.Bullets[1]->gameObject().activeSelf());
    shows.HideBulletAmount();
    EXPECT_FALSE(row.activeSelf());
}

} // namespace
