/*
 * Tests of how buildings give way to the view. A player inside a house has everything above the
 * current storey cut off, and a camera looking at the player lowers what stands between them. Both
 * effects write the material property "_Height", and a material without that property is left
 * alone. The first fixture drives the storey cut by moving the player in and out of the house's
 * trigger volume; the second holds the player still and changes what is in the camera's way. One
 * test joins the two and shows that the storey cut wins over the camera.
 */
#include "engine/core/Layers.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/SeeThrough/CameraSeeThrough.h"
#include "game/SeeThrough/PlayerSeeThrough.h"
#include "game/SeeThrough/SeeThroughParent.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::SeeThrough::PlayerSeeThrough;
using Quarn::SeeThrough::SeeThroughParent;

namespace {

// A two-storey house: walls and a floor of see-through material, a window of plain glass, and a
// trigger volume over its floor plan.
class SeeThroughTest : public testing_support::SceneFixture {
protected:
    SeeThroughTest() {
        Layers::SetName(13, "Obstacle");
        GameObject& house = Create("House");
        // Set ten units off, the house spans x from 6 to 14, so the player, created at the origin,
        // starts outside it.
        house.transform().SetPosition({10, 0, 0});
        cut = Material::Create(Color::White());
        // Having this property is what marks a material as one that can be cut; the glass is never
        // given it.
        cut->SetFloat("_Height", SeeThroughParent::kUncut);
        glass = Material::Create(Color(0.8f, 0.9f, 1, 0.5f));
        AddPrimitivePart(house, "Walls", PrimitiveType::Cube, {0, 3, 0}, {8, 6, 8}, cut);
        AddPrimitivePart(house, "Upstairs", PrimitiveType::Cube, {0, 3, 0}, {8, 0.2f, 8}, cut);
        AddPrimitivePart(house, "Window", PrimitiveType::Cube, {4, 1.5f, 0}, {0.1f, 1, 1}, glass);
        auto& volume = house.AddComponent<BoxCollider>();
        volume.SetIsTrigger(true);
        volume.SetSize({8, 9, 8});
        volume.SetCenter({0, 4.5f, 0});
        building = &house.AddComponent<SeeThroughParent>();

        player = &Create("Player");
        player->SetTag("Player");
        auto& capsule = player->AddComponent<CharacterController>();
        capsule.radius = 0.4f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        see = &player->AddComponent<PlayerSeeThrough>();
        // The player's capsule reaches from its own position, at the feet, to 1.8 above it, so the
        // y values in the tests are the height of the feet.
        see->OffestY = 0.5f;
        Step();
    }
    // The player is put in place without walking, and the three frames after it let physics report
    // the trigger and the scripts answer before a test reads the result.
    void MovePlayer(Vector3 at) {
        player->transform().SetPosition(at);
        Step(3);
    }
    float WallCut() const { return building->materials.at(0)->GetFloat("_Height"); }

    std::shared_ptr<Material> cut, glass;
    SeeThroughParent* building;
    GameObject* player;
    PlayerSeeThrough* see;
};

TEST_F(SeeThroughTest, CollectsOwnCopiesOfOnlyTheCutMaterials) {
    // Three parts are rendered, but the glass does not count. Walls and floor share one material
    // and still yield two entries, one copy for each renderer.
    ASSERT_EQ(building->materials.size(), 2u);
    EXPECT_EQ(building->Renderers.size(), 3u);
    for (const auto& m : building->materials)
        EXPECT_NE(m, cut);
    building->EnterSeeThrough(4);
    EXPECT_FLOAT_EQ(cut->GetFloat("_Height"), SeeThroughParent::kUncut) << "the shared material is untouched";
    EXPECT_FALSE(glass->HasProperty("_Height"));
}

TEST_F(SeeThroughTest, InsideTheHouseTheStoreysAboveThePlayerAreCutAndLeavingRestoresThem) {
    MovePlayer({10, 0, 0});
    EXPECT_EQ(see->CurSeeThroughParent.Get(), building);
    EXPECT_FLOAT_EQ(WallCut(), 2.5f);
    // A storey is 3 high and is cut 2.5 above its own floor: feet at 2.9 give 2.5, at 3.0 they
    // give 3 + 2.5 = 5.5, and at 6.0 they give 8.5. At 9.0 the cut stays at 8.5 and does not go on
    // to 11.5. The last row returns to the ground floor to show that the cut also comes down.
    struct Case {
        float y, cut;
    } cases[] = {{2.9f, 2.5f}, {3.0f, 5.5f}, {5.9f, 5.5f}, {6.0f, 8.5f}, {9.0f, 8.5f}, {0.2f, 2.5f}};
    for (const Case& c : cases) {
        MovePlayer({10, c.y, 0});
        EXPECT_FLOAT_EQ(WallCut(), c.cut) << "player at y " << c.y;
    }
    MovePlayer({30, 0, 0});
    EXPECT_EQ(see->CurSeeThroughParent.Get(), nullptr);
    for (const auto& m : building->materials)
        EXPECT_FLOAT_EQ(m->GetFloat("_Height"), 20);
    EXPECT_FALSE(glass->HasProperty("_Height"));
}

TEST_F(SeeThroughTest, StoreysCountFromTheGroundOfAHouseOnAHill) {
    // The house is raised by 4 after it has started. Feet at 4.2 are 0.2 above its ground, the
    // first storey; at 7.1 they are 3.1 above it, the second. Counted from the world's zero, they
    // would fall one storey higher each time.
    building->transform().SetPosition({10, 4, 0});
    MovePlayer({10, 4.2f, 0});
    EXPECT_FLOAT_EQ(WallCut(), 2.5f);
    EXPECT_FLOAT_EQ(building->materials.at(0)->GetFloat("_HeightOrigin"), 0) << "taken when the house started";
    MovePlayer({10, 7.1f, 0});
    EXPECT_FLOAT_EQ(WallCut(), 5.5f);
}

TEST_F(SeeThroughTest, AnyoneButThePlayerLeavesTheHouseAlone) {
    GameObject& other = Create("Raptor");
    auto& body = other.AddComponent<SphereCollider>();
    body.SetRadius(0.5f);
    // The sphere lies inside the trigger volume but carries no Player tag.
    other.transform().SetPosition({10, 0.5f, 0});
    Step(3);
    EXPECT_FLOAT_EQ(WallCut(), 20);
}

// A camera high above and behind the player, as in the game, looking at it past a tall tower.
class CameraSeeThroughTest : public testing_support::SceneFixture {
protected:
    CameraSeeThroughTest() {
        Layers::SetName(13, "Obstacle");
        player = &Create("Player");
        player->SetTag("Player");
        GameObject& cam = Create("Main Camera");
        // The line from here to the player passes z = -4 at a height of 18 x 4 / 11, about 6.5, so
        // it runs through the first tower, which is 9 high.
        cam.transform().SetPosition({0, 18, -11});
        cam.transform().LookAt({0, 0, 0});
        see = &cam.AddComponent<CameraSeeThrough>();
        see->layerMask = LayerMask::Of(13);
        tower = &Tower({0, 0, -4}, 9);
        plain = &Tower({3, 0, -4}, 9, false);
        Step();
    }
    Collider& Tower(Vector3 at, float height, bool seeThrough = true) {
        GameObject& go = Create("Tower");
        go.SetLayer(13);
        go.transform().SetPosition(at);
        auto m = Material::Create(Color::White());
        if (seeThrough) m->SetFloat("_Height", 0);
        // The body is raised by half its height so that it stands on the ground, and the collider
        // below gets the same box.
        AddPrimitivePart(go, "Body", PrimitiveType::Cube, {0, height / 2, 0}, {2, height, 2}, m);
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({2, height, 2});
        box.SetCenter({0, height / 2, 0});
        return box;
    }
    static float Height(Collider& c) {
        return c.gameObject().GetComponentInChildren<MeshRenderer>()->material()->GetFloat("_Height");
    }

    GameObject* player;
    CameraSeeThrough* see;
    Collider* tower;
    Collider* plain;
};

TEST_F(CameraSeeThroughTest, WhatStandsInTheWayIsLoweredSmoothlyAndComesBackWhenTheWayIsClear) {
    // Ten frames are enough for the lowering to begin but not to finish, so the later reading can
    // be compared with it.
    Step(10);
    const float early = Height(*tower);
    EXPECT_LT(early, 0);
    EXPECT_TRUE(see->HaveChange(tower));
    RunFor(2);
    EXPECT_LT(Height(*tower), early) << "it keeps going down";
    EXPECT_FALSE(
        plain->gameObject().GetComponentInChildren<MeshRenderer>()->material()->HasProperty("_Height"));
    EXPECT_FALSE(see->HaveChange(plain));

    // The tower is moved aside and the player stays, so the way becomes clear without the camera
    // or its target moving.
    tower->gameObject().transform().SetPosition({20, 0, -4});
    Step(2);
    const float rising = Height(*tower);
    Step(10);
    EXPECT_GT(Height(*tower), rising);
    RunFor(6);
    // The material ends at exactly its old value of 0, and the camera then forgets the collider.
    EXPECT_FLOAT_EQ(Height(*tower), 0);
    EXPECT_FALSE(see->HaveChange(tower));
    EXPECT_TRUE(log.Contains("清除遮蔽物"));
}

TEST_F(CameraSeeThroughTest, TheBuildingThePlayerIsInKeepsItsStoreyCut) {
    // This name hides the fixture's camera component for the rest of the test.
    auto& see = player->AddComponent<PlayerSeeThrough>();
    GameObject& house = Create("House");
    house.transform().SetPosition({0, 0, -4});
    // The tower has to be a child before SeeThroughParent is added and started, as that component
    // collects the renderers below it.
    tower->transform().SetParent(&house.transform());
    auto& building = house.AddComponent<SeeThroughParent>();
    Step();
    // The house has no trigger volume here, so being inside is set by hand.
    see.CurSeeThroughParent = &building;
    Step(30);
    EXPECT_FLOAT_EQ(Height(*tower), 2.5f) << "the storey cut stays";
    see.CurSeeThroughParent = nullptr;
    Step(30);
    EXPECT_LT(Height(*tower), 0) << "outside again, the camera lowers it";
}

TEST_F(CameraSeeThroughTest, SwitchedOffItLeavesEverythingWhereItIs) {
    see->OpenSeeThrough = false;
    // The fixture's one frame ran with the effect on, so the comparison is with the height found
    // here, not with 0.
    const float before = Height(*tower);
    Step(30);
    EXPECT_FLOAT_EQ(Height(*tower), before);
}

} // namespace
