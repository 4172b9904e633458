/*
 * Checks how a backpack merges, places, removes, swaps and counts item entities, and how it
 * exchanges them with a second container. The fixture attaches a QInventory to a game object and
 * counts its update events. Fill writes a starting layout straight into the slots, the test runs
 * its operations, and Contents turns the slots back into record and amount pairs for comparison.
 * Kinds are told apart by record address, so the record helpers keep one lasting object apiece.
 */
#include "game/Inventory/QInventory.h"
#include "game/Item/AmmoDB.h"
#include "game/Item/GunDB.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quarn::Inventory::InventorySlots;
using Quarn::Inventory::QInventory;
using Quarn::Item::AmmoDB;
using Quarn::Item::GunDB;
using Quarn::Item::ItemDB;
using Quarn::Item::ItemEntityPtr;
using Quarn::Item::NewItemEntity;

const AmmoDB& MakeAmmo(int itemID, int maxStack) {
    auto* ammo = new AmmoDB; // records live for the whole run, as the catalogue's do
    ammo->ItemID = itemID;
    ammo->ItemType = Quarn::Item::ItemType::Ammo;
    ammo->CanStack = true;
    ammo->MaxStack = maxStack;
    return *ammo;
}

const GunDB& MakeGun(int itemID) {
    auto* gun = new GunDB;
    gun->ItemID = itemID;
    gun->clipCapacity = 15;
    return *gun;
}

// The static reference binds on the first call, so later calls return the same record. A fresh
// MakeAmmo result would have a new address and would not stack with earlier rounds.
const AmmoDB& Rounds() {
    static const AmmoDB& r = MakeAmmo(3001, 10);
    return r;
}
// Same ItemID as Rounds(), but another record: never the same kind.
const AmmoDB& RoundsTwin() {
    static const AmmoDB& r = MakeAmmo(3001, 10);
    return r;
}
const GunDB& Pistol() {
    static const GunDB& g = MakeGun(1001);
    return g;
}

struct Stack {
    const ItemDB* record;
    int amount;
};
// An empty slot is still an entity, one with a null record, so the slot vector holds no null
// pointers. Contents relies on that when it dereferences the slots.
constexpr Stack kEmpty{nullptr, 0};

class BackpackTest : public testing_support::SceneFixture {
protected:
    QInventory& bag = Create("Player").AddComponent<QInventory>();
    int updates = 0;

    BackpackTest() {
        bag.UpdateEvent.AddListener([this] { ++updates; });
    }

    // Writing the slots directly raises no update, so the tests count from zero. It also permits
    // layouts that Add refuses to create, such as a stack of 0 units. The length of the list
    // becomes the number of slots.
    void Fill(const std::vector<Stack>& slots) {
        bag.itemEntities.clear();
        for (const Stack& s : slots)
            bag.itemEntities.push_back(NewItemEntity(s.record, s.amount));
    }
    std::vector<Stack> Contents() const {
        std::vector<Stack> out;
        for (const ItemEntityPtr& e : bag.itemEntities)
            out.push_back({e->itemDB, e->ItemVolume});
        return out;
    }
};

void ExpectContents(const std::vector<Stack>& actual, const std::vector<Stack>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].record, expected[i].record) << "slot " << i;
        // For an empty slot the null record is the whole expectation; the amount beside it is not
        // compared.
        if (expected[i].record) {
            EXPECT_EQ(actual[i].amount, expected[i].amount) << "slot " << i;
        }
    }
}

// leftover and unfitted can differ. With stacks of 8 and 4 and a limit of 10, adding 5 puts 2 in
// the first stack and lowers the passed entity to 3; the second stack absorbs those 3 without
// lowering it again, so leftover is 3 and unfitted is 0. With one stack of 8 and no empty slot,
// the 3 count in both, and the result is still true because 2 units went in.
struct AddCase {
    std::string name;
    std::vector<Stack> before;
    Stack added;
    bool result;
    std::vector<Stack> after;
    // Units left in the passed entity (it keeps what the stacks did not take off it); where it was
    // stored, if it was.
    int leftover;
    std::optional<int> storedAt;
    // Units that found no room at all (the whole entity when nothing went in).
    int unfitted = 0;
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows pin two stages: top up stacks of the same record from the lowest slot, then put the
// remainder in the first empty slot. A stack that ran out is a free slot, not a merge target: with
// 0 and 9 units, adding 3 gives 1 to slot 1 and places 2 in slot 0. The limit applies to merging
// alone, so 25 units enter an empty slot as one stack.
std::vector<AddCase> AddCases() {
    const ItemDB* r = &Rounds();
    const ItemDB* twin = &RoundsTwin();
    const ItemDB* gun = &Pistol();
    return {
        {"first stack with room fills, the next takes the rest",
         {kEmpty, kEmpty, {r, 8}, kEmpty, kEmpty, {r, 4}},
         {r, 5},
         true,
         {kEmpty, kEmpty, {r, 10}, kEmpty, kEmpty, {r, 7}},
         3,
         std::nullopt},
        {"first stack with room takes a small add whole",
         {kEmpty, kEmpty, {r, 8}, kEmpty, kEmpty, {r, 4}},
         {r, 1},
         true,
         {kEmpty, kEmpty, {r, 9}, kEmpty, kEmpty, {r, 4}},
         1,
         std::nullopt},
        {"full stack and no empty slot refuses",
         {{r, 10}, {gun, 1}},
         {r, 3},
         false,
         {{r, 10}, {gun, 1}},
         3,
         std::nullopt,
         3},
        {"units that find no room stay in the passed entity",
         {{r, 8}, {gun, 1}},
         {r, 5},
         true,
         {{r, 10}, {gun, 1}},
         3,
         std::nullopt,
         3},
        {"the remainder takes the first empty slot",
         {{gun, 1}, {r, 8}, kEmpty, kEmpty},
         {r, 5},
         true,
         {{gun, 1}, {r, 10}, {r, 3}, kEmpty},
         3,
         2},
        {"without a stack of its kind a big stack takes one slot whole",
         {{gun, 1}, kEmpty, kEmpty},
         {r, 25},
         true,
         {{gun, 1}, {r, 25}, kEmpty},
         25,
         1},
        {"a non-stackable item takes the lowest empty slot",
         {{r, 2}, kEmpty, {r, 3}, kEmpty},
         {gun, 1},
         true,
         {{r, 2}, {gun, 1}, {r, 3}, kEmpty},
         1,
         1},
        {"a non-stackable item does not fit a full backpack",
         {{r, 2}, {gun, 1}},
         {gun, 1},
         false,
         {{r, 2}, {gun, 1}},
         1,
         std::nullopt,
         1},
        {"equal ItemIDs of different records never stack",
         {{r, 4}, kEmpty},
         {twin, 2},
         true,
         {{r, 4}, {twin, 2}},
         2,
         1},
        {"a stack holding more than MaxStack takes nothing and keeps its units",
         {{r, 12}, kEmpty},
         {r, 2},
         true,
         {{r, 12}, {r, 2}},
         2,
         1},
        {"a slot whose stack ran out counts as empty",
         {{gun, 1}, {r, 0}, kEmpty},
         {gun, 1},
         true,
         {{gun, 1}, {gun, 1}, kEmpty},
         1,
         1},
        {"a stack that ran out takes no merge", {{r, 0}, {r, 9}}, {r, 3}, true, {{r, 2}, {r, 10}}, 2, 0},
        {"an entity with no units is not added",
         {kEmpty, kEmpty},
         {r, 0},
         false,
         {kEmpty, kEmpty},
         0,
         std::nullopt},
    };
}

class BackpackAdd : public BackpackTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(BackpackAdd, StacksThenPlaces) {
    const AddCase& c = GetParam();
    Fill(c.before);
    ItemEntityPtr entity = NewItemEntity(c.added.record, c.added.amount);

    // Starts at a value that no row expects, so the comparison below also fails if the call leaves
    // the output unwritten.
    int unfitted = -1;
    EXPECT_EQ(bag.AddCountingRest(entity, unfitted), c.result);

    ExpectContents(Contents(), c.after);
    EXPECT_EQ(unfitted, c.unfitted);
    EXPECT_EQ(entity->ItemVolume, c.leftover);
    EXPECT_EQ(entity->itemDB, c.added.record);
    // An entity whose units were merged is not stored itself, so its index is -1 even though the
    // add succeeded.
    EXPECT_EQ(bag.IndexOf(entity.get()), c.storedAt.value_or(-1));
    EXPECT_EQ(updates, c.result ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackpackAdd, ::testing::ValuesIn(AddCases()),
                         [](const ::testing::TestParamInfo<AddCase>& info) {
                             // GoogleTest accepts letters, digits and underscores here and
                             // requires unique names, so two cases must differ in more than
                             // punctuation. The unsigned char cast keeps negative values away from
                             // std::isalnum, where they are undefined.
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The refusal rests on identity: by amount alone, the held stack of 4 would have room for its own
// 4 units and could merge into itself.
TEST_F(BackpackTest, AddingAnEntityTheBackpackAlreadyHoldsChangesNothing) {
    Fill({{&Rounds(), 4}, kEmpty});
    ItemEntityPtr held = bag.Get(0);

    EXPECT_FALSE(bag.Add(held));

    ExpectContents(Contents(), {{&Rounds(), 4}, kEmpty});
    EXPECT_EQ(updates, 0);
}

TEST_F(BackpackTest, RemoveByIdentityIgnoresAnEqualLookingEntity) {
    Fill({kEmpty, {&Rounds(), 6}});
    ItemEntityPtr lookalike = NewItemEntity(&Rounds(), 6);

    EXPECT_FALSE(bag.Remove(lookalike));
    EXPECT_EQ(bag.Get(1)->ItemVolume, 6);
    EXPECT_EQ(updates, 0);
}

TEST_F(BackpackTest, RemoveLeavesAFreshEmptySlotAndTheRemovedEntityUntouched) {
    Fill({kEmpty, {&Pistol(), 1}, {&Rounds(), 6}});
    ItemEntityPtr gun = bag.Get(1);
    gun->CurDurability = 55;
    ItemEntityPtr rounds = bag.Get(2);

    EXPECT_TRUE(bag.Remove(gun));
    EXPECT_TRUE(bag.Remove(2));

    for (int i : {1, 2}) {
        ASSERT_NE(bag.Get(i), nullptr);
        EXPECT_EQ(bag.Get(i)->itemDB, nullptr);
    }
    // Two removals must give two separate empty entities. A shared one would sit in both slots,
    // and a lookup by address could not tell them apart.
    EXPECT_NE(bag.Get(1), bag.Get(2));
    EXPECT_EQ(gun->itemDB, &Pistol());
    EXPECT_EQ(gun->CurDurability, 55);
    EXPECT_EQ(rounds->ItemVolume, 6);
    EXPECT_EQ(updates, 2);
}

TEST_F(BackpackTest, RemovingAnEmptySlotStillRaisesTheUpdate) {
    Fill({kEmpty, kEmpty});
    EXPECT_TRUE(bag.Remove(0));
    EXPECT_EQ(updates, 1);
}

// Stacks of 3 and 5 would fit together under the limit of 10, so this shows that Replace exchanges
// the entities themselves. Swapping a slot with itself also succeeds, and neither call raises an
// update.
TEST_F(BackpackTest, ReplaceSwapsEqualKindsWithoutMerging) {
    Fill({kEmpty, {&Rounds(), 3}, kEmpty, kEmpty, {&Rounds(), 5}});
    ItemEntityPtr first = bag.Get(1), second = bag.Get(4);

    EXPECT_TRUE(bag.Replace(1, 4));
    EXPECT_EQ(bag.Get(1), second);
    EXPECT_EQ(bag.Get(4), first);
    EXPECT_EQ(first->ItemVolume, 3);
    EXPECT_EQ(second->ItemVolume, 5);

    EXPECT_TRUE(bag.Replace(2, 2));
    EXPECT_EQ(bag.Get(4), first);
    EXPECT_EQ(updates, 0);
}

// With an explicit slot there is no merging, no search for another place and no event, so code
// that waits for the update gets no signal from this overload.
TEST_F(BackpackTest, AddAtTargetSlotTakesOnlyAnEmptySlotAndRaisesNothing) {
    Fill({kEmpty, kEmpty, kEmpty, {&Rounds(), 2}});
    ItemEntityPtr gun = NewItemEntity(&Pistol(), 1, 80);

    EXPECT_FALSE(bag.Add(gun, 3));
    ExpectContents(Contents(), {kEmpty, kEmpty, kEmpty, {&Rounds(), 2}});

    EXPECT_TRUE(bag.Add(gun, 2));
    EXPECT_EQ(bag.Get(2), gun);
    EXPECT_EQ(bag.Get(2)->CurDurability, 80);
    // The same entity cannot sit in a second slot.
    EXPECT_FALSE(bag.Add(gun, 0));
    EXPECT_EQ(updates, 0);
}

TEST_F(BackpackTest, IndicesOutsideTheSlotsAreRefused) {
    Fill({{&Rounds(), 2}, kEmpty});
    EXPECT_EQ(bag.Get(2), nullptr);
    EXPECT_EQ(bag.Get(-1), nullptr);
    EXPECT_FALSE(bag.Remove(2));
    EXPECT_FALSE(bag.Replace(0, 5));
    EXPECT_FALSE(bag.Add(NewItemEntity(&Pistol(), 1), 7));
    ExpectContents(Contents(), {{&Rounds(), 2}, kEmpty});
    EXPECT_EQ(updates, 0);
}

TEST_F(BackpackTest, CapacityQueriesCountEmptySlots) {
    Fill({{&Rounds(), 2}, kEmpty, {&Pistol(), 0}, {&Pistol(), 1}});
    EXPECT_TRUE(bag.HaveSpace());
    EXPECT_EQ(bag.HaveSpaceNumber(), 2);
    EXPECT_EQ(bag.HaveAllNumber(), 4);

    Fill({{&Rounds(), 2}, {&Pistol(), 1}});
    EXPECT_FALSE(bag.HaveSpace());
    EXPECT_EQ(bag.HaveSpaceNumber(), 0);

    // Setting the capacity rebuilds the slots instead of extending them: both items are dropped
    // and 3 slots are empty, where growing from 2 to 3 would leave 1.
    bag.SetCapacity(3);
    EXPECT_EQ(bag.HaveSpaceNumber(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bag.Get(i)->itemDB, nullptr);
}

// A crate and the backpack share the slot rules; a move that only partly fits leaves the rest behind.
TEST_F(BackpackTest, PartialMoveFromACrateLeavesTheRestInTheCrate) {
    InventorySlots crate;
    crate.SetCapacity(2);
    ItemEntityPtr loot = NewItemEntity(&Rounds(), 7);
    ASSERT_TRUE(crate.Add(loot));
    Fill({{&Rounds(), 8}, {&Pistol(), 1}});

    // Add returns true once part of the stack went in: 2 of the 7 units fill the stack of 8 up to
    // 10 and 5 stay in loot. A caller that removed loot from the crate on this result alone would
    // lose those 5.
    ASSERT_TRUE(bag.Add(loot));

    // The backpack did not take the entity itself, so the crate still holds it with what is left.
    EXPECT_EQ(bag.IndexOf(loot.get()), -1);
    EXPECT_EQ(crate.Get(0), loot);
    EXPECT_EQ(bag.Get(0)->ItemVolume, 10);
    EXPECT_EQ(loot->ItemVolume, 5);
}

TEST_F(BackpackTest, AWholeMoveHandsTheSameEntityOver) {
    InventorySlots crate;
    crate.SetCapacity(1);
    ItemEntityPtr gun = NewItemEntity(&Pistol(), 1, 42);
    ASSERT_TRUE(crate.Add(gun));
    Fill({kEmpty});

    // Between these two calls both containers hold the same pointer. Adding first means that a
    // refusal leaves the gun in the crate, and removing it afterwards does not alter the gun, so
    // its durability of 42 survives.
    ASSERT_TRUE(bag.Add(gun));
    ASSERT_TRUE(crate.Remove(gun));

    EXPECT_EQ(bag.Get(0), gun);
    EXPECT_EQ(bag.Get(0)->CurDurability, 42);
    EXPECT_EQ(crate.Get(0)->itemDB, nullptr);
}

} // namespace
