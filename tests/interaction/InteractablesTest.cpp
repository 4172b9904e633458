// Crates that fill themselves, doors, the skill check's rules and the loot pools' bad input.
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "game/CanInteractive/Door.h"
#include "game/CanInteractive/LootBox.h"
#include "game/CanInteractive/LootPoor.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Ui/InteractivrUI.h"
#include "game/Ui/ProgressDetector.h"
#include "tests/support/SceneFixture.h"

#include <map>
#include <set>

using namespace engine;
using Quarn::CanInteractive::Door;
using Quarn::CanInteractive::LootBox;
using Quarn::CanInteractive::LootPoor;
using Quarn::CanInteractive::RandomItem;

namespace {

const Quarn::Item::ItemDB* Record(const char* id) {
    return Quarn::Item::ItemCatalogue::Shared().Find(id);
}

// Crates come out of Crate() still asleep, so a test can script the random draws before the crate
// fills itself.
class Interactables : public testing_support::SceneFixture {
protected:
    Interactables() { Content::SetRoot(HOLDOUT_CONTENT_DIR); }

    // A crate of `slots` slots with these count weights and a pool; it fills itself when it wakes.
    LootBox& Crate(int slots, std::vector<float> counts, std::vector<RandomItem> pool, bool generate = true) {
        GameObject& go = Create("Crate");
        // The object is switched off before the component is added: a crate fills itself on
        // waking, and on an active object that would come before its slots, weights and pool are
        // set. The test has to switch it on itself.
        go.SetActive(false);
        auto& crate = go.AddComponent<LootBox>();
        crate.SetCapacity(slots);
        // The position in the list is the number of items: the weight at index 2 is the share of
        // the draws that give two.
        for (float w : counts)
            crate.RandomNumberWeights.push_back({w, 0});
        crate.lootPoor = std::make_shared<LootPoor>(LootPoor{std::move(pool)});
        crate.OpenGenerateLoot = generate;
        return crate;
    }
    static int Filled(const LootBox& crate) { return crate.HaveAllNumber() - crate.HaveSpaceNumber(); }
};

// The weights (1, 0, 3) add up to 1, 1 and 4. A draw of 1.0 stops at index 0, since equality is
// enough, while 1.01 passes both 1s and stops at index 2.
TEST_F(Interactables, TheCountIsTheFirstEntryWhoseRunningWeightReachesTheDraw) {
    // Weights (1, 0, 3): an empty crate for draws up to 1, two items above; one item never.
    struct Case {
        double draw;
        int items;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.6, 0}, Case{1.0, 0}, Case{1.01, 2}, Case{3.0, 2}, Case{4.0, 2}}) {
        LootBox& crate = Crate(4, {1, 0, 3}, {{Record("bandage"), 1, 0, 5}});
        // The first value picks the count; the pairs 0.5, 2 and 0.5, 3 then give item and amount
        // for two slots. An empty crate leaves the pairs unread, so the script is cleared before
        // the next case.
        Random::Script({c.draw, 0.5, 2, 0.5, 3});
        crate.gameObject().SetActive(true);
        EXPECT_EQ(Filled(crate), c.items) << "draw " << c.draw;
        EXPECT_FLOAT_EQ(crate._totalWeights, 4);
        Random::ClearScript();
    }
}

// The item weights 2, 0 and 3 add up to 2, 2 and 5: draw 2.0 still reaches the bandage, 2.01 goes
// past the medkit to the ak47, and 100 goes past the total.
TEST_F(Interactables, ItemsAreDrawnByRunningWeightAndAmountsStayBelowMaxVolume) {
    LootBox& crate = Crate(3, {0, 0, 0, 1},
                           {{Record("bandage"), 2, 0, 5}, {Record("medkit"), 0, 0, 1}, {Record("ak47"), 3, 0, 1}});
    // Draws: the count, then per slot the item and its amount (none for an item that is not reached).
    Random::Script({1, 2.0, 4, 2.01, 1, 100});
    crate.gameObject().SetActive(true);
    EXPECT_EQ(crate.itemEntities[0]->itemDB, Record("bandage"));
    EXPECT_EQ(crate.itemEntities[0]->ItemVolume, 4);
    EXPECT_EQ(crate.itemEntities[1]->itemDB, Record("ak47")) << "a weight of 0 is passed over";
    EXPECT_EQ(crate.itemEntities[1]->ItemVolume, 1) << "a MaxVolume of 1 gives 1";
    EXPECT_EQ(crate.itemEntities[2]->itemDB, nullptr) << "a draw beyond every entry leaves an empty slot";
    EXPECT_FLOAT_EQ(crate._totalItemWeights, 5);

    // The first crate uses up the six scripted values, so these crates draw real random numbers.
    // With 300 of them it is very unlikely that one of the four amounts fails to turn up.
    std::set<int> amounts;
    for (int i = 0; i < 300; ++i) {
        LootBox& more = Crate(1, {0, 1}, {{Record("bandage"), 1, 0, 5}});
        more.gameObject().SetActive(true);
        amounts.insert(more.itemEntities[0]->ItemVolume);
    }
    EXPECT_EQ(amounts, (std::set<int>{1, 2, 3, 4})) << "MaxVolume 5 gives stacks of 1 to 4";
}

// The weights ask for two bandages, so a crate that did generate would have an item in slot 0. An
// empty slot holds an entity without a record, not a null pointer, which is why itemDB can be read
// there.
TEST_F(Interactables, ACrateThatDoesNotGenerateKeepsItsAuthoredContents) {
    LootBox& crate = Crate(2, {0, 0, 1}, {{Record("bandage"), 1, 0, 5}}, false);
    crate.itemEntities[1] = Quarn::Item::NewItemEntity(Record("medkit"), 2);
    crate.gameObject().SetActive(true);
    EXPECT_EQ(crate.itemEntities[0]->itemDB, nullptr);
    EXPECT_EQ(crate.itemEntities[1]->itemDB, Record("medkit"));
}

// A press flips Open and turns the leaf, not the object that carries the component. With
// OpenAngleZ set, the third press turns it about z and y stays at 0. The fourth finds the door
// disabled, so Open keeps the value from the third.
TEST_F(Interactables, ADoorTurnsToItsOpenAngleAndBackOnEachInteraction) {
    GameObject& go = Create("Door");
    GameObject& leaf = Create("Leaf", &go.transform());
    auto& door = go.AddComponent<Door>();
    door.DoorObj = &leaf;
    door.OpenAngle = 90;
    door.CloseAngle = 0;
    door.Interactive(nullptr);
    EXPECT_TRUE(door.Open);
    EXPECT_NEAR(leaf.transform().localEulerAngles().y, 90, 1e-3f);
    door.Interactive(nullptr);
    EXPECT_FALSE(door.Open);
    EXPECT_NEAR(leaf.transform().localEulerAngles().y, 0, 1e-3f);
    door.OpenAngleZ = true;
    door.Interactive(nullptr);
    EXPECT_NEAR(leaf.transform().localEulerAngles().z, 90, 1e-3f);
    EXPECT_NEAR(leaf.transform().localEulerAngles().y, 0, 1e-3f);
    door.CanInterative = false;
    door.Interactive(nullptr);
    EXPECT_TRUE(door.Open) << "a door that cannot be used does not turn";
}

// Holds a screen with its bar and dial but no level or crate; the tests step frames of 0.25 s by
// hand.
class SkillCheck : public testing_support::SceneFixture {
protected:
    SkillCheck() {
        GameObject& screenObject = Create("Screen");
        screen = &screenObject.AddComponent<Quarn::Ui::InteractivrUI>();
        GameObject& bar = Create("Bar", &screenObject.transform());
        slider = &bar.AddComponent<engine::Slider>();
        screen->ProgressBarSlider = slider;
        GameObject& dial = Create("Detector", &screenObject.transform());
        detector = &dial.AddComponent<Quarn::Ui::ProgressDetector>();
        // The needle covers 180 degrees in two seconds, so a frame of 0.25 s moves it 22.5
        // degrees.
        detector->DetectorTime = 2; // 90 degrees a second
        screen->progressDetector = detector;
        Step(1, 0.25f);
    }
    // Shows a check whose zone is [0.5, 0.625] of the sweep, [90, 112.5] degrees.
    void ShowCheck() {
        // The zone ends at 0.625 and begins at 0.625 - 0.125 = 0.5; times 180 degrees that is
        // 112.5 and 90. The script is cleared straight after the start, so later draws do not read
        // from it.
        Random::Script({0.625, 0.125});
        detector->StartDetector(nullptr);
        Random::ClearScript();
    }

    Quarn::Ui::InteractivrUI* screen = nullptr;
    engine::Slider* slider = nullptr;
    Quarn::Ui::ProgressDetector* detector = nullptr;
};

// The step at the start counts too: after 3 more frames the needle is at 4 × 22.5 = 90 degrees,
// the lower bound, and after 4 at 112.5, the upper. Both win; a frame earlier or later loses.
TEST_F(SkillCheck, ReleasingWithTheNeedleOnEitherBoundOfTheZoneSucceeds) {
    // The sweep moves 22.5 degrees a frame of 0.25 s; the first step happens as the check shows.
    struct Case {
        int frames;
        float sweep;
        bool success;
    };
    for (const Case& c : {Case{2, 67.5f, false}, Case{3, 90, true}, Case{4, 112.5f, true}, Case{5, 135, false}}) {
        ShowCheck();
        Step(c.frames, 0.25f);
        ASSERT_FLOAT_EQ(90 - detector->CurAngleOf(), c.sweep);
        EXPECT_EQ(detector->Confirm(), c.success) << c.sweep;
        EXPECT_FALSE(detector->Confirm()) << "a decided check is not decided again";
        Step(8, 0.25f); // fades out
        EXPECT_FALSE(detector->Detectoring);
    }
}

// A miss takes 0.1 from 0.05 and stops at 0 instead of going below. The win adds 0.1 to 0.5, with
// three frames bringing the needle to 90 degrees, the lower bound of the zone.
TEST_F(SkillCheck, ReleasingTheHoldDecidesTheCheckAndMovesTheBarByATenthWithinItsRange) {
    slider->SetValue(0.05f);
    screen->AccelerateInteractive();
    ShowCheck();
    screen->StopAccelerateInteractive(); // the needle has barely moved: a miss
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(detector->Checked);

    Step(8, 0.25f);
    slider->SetValue(0.5f);
    screen->AccelerateInteractive();
    ShowCheck();
    Step(3, 0.25f);
    screen->StopAccelerateInteractive();
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
}

// The rate goes 1, 1.5, 2 with two presses, and a single release undoes both.
TEST_F(SkillCheck, HoldingRaisesTheRateByHalfPerPressAndReleasingResetsIt) {
    screen->AccelerateInteractive();
    screen->AccelerateInteractive();
    EXPECT_FLOAT_EQ(screen->CurInteractiveRate, 2);
    screen->StopAccelerateInteractive();
    EXPECT_FLOAT_EQ(screen->CurInteractiveRate, 1);
}

// With 10 in total, 8 left means 0.2 done and 1 left means 0.9 done. Neither brings a check, while
// 7.9 and 1.1 do, so both bounds are exclusive.
TEST_F(SkillCheck, AChecksComesOnlyWhileTheBarStandsStrictlyBetweenATenthsAndNineTenths) {
    screen->RandomCheckCd = {0, 0};
    screen->CurInteractiveTime = 10;
    struct Case {
        float residue;
        bool check;
    };
    for (const Case& c : {Case{8.0f, false}, Case{7.9f, true}, Case{1.1f, true}, Case{1.0f, false}}) {
        Step(8, 0.25f);
        ASSERT_FALSE(detector->Detectoring);
        screen->ResidueTime = c.residue;
        screen->AccelerateInteractive();
        Step(3, 0.25f);
        EXPECT_EQ(detector->Detectoring, c.check) << "time left " << c.residue;
        screen->StopAccelerateInteractive();
    }
}

// The error points at the narrowest place that is wrong: a negative weight or amount at its own
// field, but a lone weight of 0 at the whole list, because it is the pool's sum that leaves
// nothing to draw.
TEST(LootPoolContent, BadPoolsAreOneErrorNamingTheFileAndPath) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    struct Case {
        const char* json;
        const char* where;
        const char* says;
    };
    const Case cases[] = {
        {R"({"pools": {"a": {"randomItems": [{"item": "bandage", "RandomWeight": 0, "MaxVolume": 2}]}}})",
         "$.pools.a.randomItems", "RandomWeight above 0"},
        {R"({"pools": {"a": {"randomItems": [{"item": "bandage", "RandomWeight": 1, "MaxVolume": -3}]}}})",
         "$.pools.a.randomItems[0].MaxVolume", ""},
        {R"({"pools": {"a": {"randomItems": [{"item": "no_such_thing", "RandomWeight": 1, "MaxVolume": 2}]}}})",
         "$.pools.a.randomItems[0].item", "no_such_thing"},
        {R"({"pools": {"a": {"randomItems": []}}})", "$.pools.a.randomItems", "at least one entry"},
        {R"({"pools": {"a": {"randomItems": [{"item": "bandage", "RandomWeight": -1, "MaxVolume": 2}]}}})",
         "$.pools.a.randomItems[0].RandomWeight", ""},
    };
    for (const Case& c : cases) {
        try {
            Quarn::CanInteractive::LoadLootPoors(ParseJson(c.json, "loot.json"));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "loot.json");
            EXPECT_EQ(e.path(), c.where) << e.what();
            EXPECT_NE(e.problem().find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
