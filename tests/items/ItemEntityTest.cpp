/*
 * Checks that an item stack's emptiness follows its record and its amount, that two stacks are of
 * one kind just when they point at the same record object, and that a record converts to a derived
 * class it really has.
 */
#include "game/Item/ItemEntity.h"
#include "game/Item/AmmoDB.h"
#include "game/Item/ConsumablesDB.h"

#include <gtest/gtest.h>

namespace {

using namespace Quarn::Item;

TEST(ItemEntity, ConstructorsAndEmptiness) {
    AmmoDB rounds;
    ItemEntity empty;
    EXPECT_EQ(empty.itemDB, nullptr);
    EXPECT_EQ(empty.ItemVolume, 0);
    EXPECT_EQ(empty.CurDurability, 0);
    EXPECT_TRUE(empty.IsEmpty());

    ItemEntity twoArgs(&rounds, 5);
    EXPECT_EQ(twoArgs.CurDurability, 0);
    EXPECT_FALSE(twoArgs.IsEmpty());

    ItemEntity worn(&rounds, 1, 37.5f);
    EXPECT_EQ(worn.CurDurability, 37.5f);

    // A stack that ran out counts as empty even while it still names its record.
    ItemEntity spent(&rounds, 0);
    EXPECT_TRUE(spent.IsEmpty());
    ItemEntity owing(&rounds, -2);
    EXPECT_TRUE(owing.IsEmpty());
}

TEST(ItemEntity, SameKindMeansTheSameRecordObject) {
    AmmoDB rounds, twin;
    rounds.ItemID = twin.ItemID = 3001;
    rounds.ItemName = twin.ItemName = "9mm 子弹";
    // c matches a in ID and name and is still another kind, because the address of the record
    // decides. none has no record, so it matches nothing, not even itself.
    ItemEntity a(&rounds, 1), b(&rounds, 9), c(&twin, 1), none;

    EXPECT_TRUE(a.IsSameKind(b));
    EXPECT_FALSE(a.IsSameKind(c));
    EXPECT_FALSE(none.IsSameKind(none));
}

TEST(ItemDB, AsGivesTheDerivedRecordOnlyForItsClass) {
    AmmoDB rounds;
    const ItemDB& record = rounds;
    EXPECT_EQ(record.As<AmmoDB>(), &rounds);
    EXPECT_EQ(record.As<ConsumablesDB>(), nullptr);
}

} // namespace
