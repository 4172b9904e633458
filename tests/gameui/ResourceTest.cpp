/*
 * Checks the stock bookkeeping on bare ResourceManager objects, then the two views that depend on
 * it: a strip that prints the four stocks as text, and labels that float up over a world point
 * when a stock changes. The strip tests write stocks directly and look at the text after UpdateUi
 * or after a number of frames. The label tests go through CreateTDText, which needs an active main
 * camera to place a label, and then follow its position and active flag over time. The scene parts
 * are wired in the fixture constructors, before the first frame runs.
 */
#include "tests/ui/UiFixture.h"

#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Resource/ResourceManager.h"
#include "game/Ui/ResourceTolipUI.h"
#include "game/Ui/ResourceUi.h"
#include "game/Ui/ResourceUiManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using Quarn::Manager::ResourceManager;
using Type = ResourceManager::ResourceType;

namespace gameui_test {
namespace {

// Gold stops at 1000000, wood at 100000 and population at 100, and none of the three goes below 0:
// 999990 + 50 gives 1000000, not 1000040. Power has neither bound here, so 3 - 10 stays -7.
TEST(ResourceManager, ChangesAreKeptWithinTheCaps) {
    struct Case {
        Type type;
        float before, change, after;
    };
    const Case cases[] = {
        {Type::Gold, 30, -50, 0},
        {Type::Gold, 999990, 50, 1000000},
        {Type::Gold, 10, 5.5f, 15.5f},
        {Type::Wood, 99995, 10, 100000},
        {Type::Wood, 5, -6, 0},
        {Type::Power, 3, -10, -7},
        {Type::Power, -7, 1e7f, 1e7f - 7},
        {Type::Population, 98, 5, 100},
        {Type::Population, 2, -3, 0},
    };
    for (const Case& c : cases) {
        ResourceManager r;
        // All four stocks start alike so that one table serves each type; reading back through
        // c.type then fails if the change went to another stock.
        r.PlayeGold = r.PlayeWood = r.PlayePower = r.PlayeHouse = c.before;
        r.ChangeResource(c.type, c.change);
        EXPECT_FLOAT_EQ(r.GetResourceNumber(c.type), c.after) << static_cast<int>(c.type) << " " << c.change;
    }
}

// An unknown type must be ignored on write and read as 0. NaN needs a check of its own: it
// compares false with any bound, and 10 + NaN would leave the stock NaN for good.
TEST(ResourceManager, UnknownTypesAndNonNumbersChangeNothing) {
    ResourceManager r;
    r.PlayeGold = 10;
    r.ChangeResource(static_cast<Type>(7), 100);
    r.ChangeResource(Type::Gold, std::nanf(""));
    EXPECT_FLOAT_EQ(r.PlayeGold, 10);
    EXPECT_EQ(r.GetResourceNumber(static_cast<Type>(7)), 0);
    // SetPower stores a negative value as given, in line with power having no floor.
    r.SetPower(-3);
    EXPECT_EQ(r.PlayePower, -3);
}

TEST(ResourceManager, EnoughChecks) {
    ResourceManager r;
    r.PlayeGold = 100;
    r.PlayeWood = 0;
    r.PlayePower = -5;
    // A need of 0 is met even by a power stock of -5, and for an unknown type. An unknown type
    // otherwise counts as holding nothing, so a need of 1 fails.
    EXPECT_TRUE(r.CheckResourceEnough(Type::Power, 0));
    EXPECT_TRUE(r.CheckResourceEnough(Type::Wood, 0));
    EXPECT_TRUE(r.CheckResourceEnough(static_cast<Type>(9), 0));
    EXPECT_FALSE(r.CheckResourceEnough(static_cast<Type>(9), 1));
    EXPECT_TRUE(r.CheckResourceEnough(Type::Gold, 100));
    EXPECT_FALSE(r.CheckResourceEnough(Type::Gold, 101));
    // The three-argument form takes gold, wood and power. The limit itself is enough (-5 against
    // -5), while -4 is one more than the stock holds.
    EXPECT_TRUE(r.CheckResourceEnough(100, 0, -5));
    EXPECT_FALSE(r.CheckResourceEnough(100, 0, -4));
}

// Each construction takes over _Instance. Destroying the holder sets it to null and does not hand
// it back to the first manager, which is still alive here.
TEST(ResourceManager, TheLastConstructedIsTheInstance) {
    ResourceManager first;
    {
        ResourceManager second;
        EXPECT_EQ(ResourceManager::_Instance, &second);
    }
    EXPECT_EQ(ResourceManager::_Instance, nullptr);
}

class ResourceUiTest : public ui_test::UiFixture {
protected:
    ResourceUiTest() {
        stocks = &Create("Resources").AddComponent<ResourceManager>();
        auto& strip = Box("Strip", {0, 1000}, {800, 60});
        ui = &strip.gameObject().AddComponent<Quarn::Ui::ResourceUi>();
        const char* names[] = {"Gold", "Wood", "Power", "Housing"};
        // Pointers to the label members, in the order of the names, let the loop fill each
        // reference with the Text it creates.
        Ref<Text>* labels[] = {&ui->GoldText, &ui->WoodText, &ui->PowerText, &ui->HousingText};
        for (int i = 0; i < 4; ++i) {
            auto& box = Box(names[i], {i * 200.0f, 0}, {200, 60}, &strip.gameObject(), false);
            *labels[i] = &box.gameObject().AddComponent<Text>();
        }
    }
    ResourceManager* stocks;
    Quarn::Ui::ResourceUi* ui;
};

// Truncation differs from rounding down for negative stocks: -7.8 shows -7, not -8. It also turns
// -0.5 into a plain 0 with no minus sign.
TEST_F(ResourceUiTest, StocksShowAsNumbersTruncatedTowardZero) {
    stocks->PlayeGold = 12.9f;
    stocks->PlayeWood = 100000;
    stocks->PlayePower = -0.5f;
    stocks->PlayeHouse = 3;
    ui->UpdateUi();
    EXPECT_EQ(ui->GoldText->text(), "12");
    EXPECT_EQ(ui->WoodText->text(), "100000");
    EXPECT_EQ(ui->PowerText->text(), "0");
    EXPECT_EQ(ui->HousingText->text(), "3");
    stocks->PlayePower = -7.8f;
    ui->UpdateUi();
    EXPECT_EQ(ui->PowerText->text(), "-7");
}

TEST_F(ResourceUiTest, TheStripRefreshesEveryFlameUpdateFrames) {
    ui->FlameUpdate = 10;
    ui->OpenFlameUpdate = true;
    int refreshes = 0;
    for (int i = 0; i < 40; ++i) {
        stocks->PlayeGold = float(i + 1);
        // Emptying the text before the frame makes a refresh visible: if it is non-empty
        // afterwards, the strip wrote it in that frame.
        ui->GoldText->SetText("");
        Step();
        if (!ui->GoldText->text().empty()) ++refreshes;
    }
    // Any 40 consecutive frames hold exactly four multiples of 10, so the count does not depend on
    // where the frame counter stood at the start.
    EXPECT_EQ(refreshes, 4);

    // With the switch off, a single frame is enough to show the new stock; no period is waited
    // for.
    ui->OpenFlameUpdate = false;
    stocks->PlayeGold = 77;
    Step();
    EXPECT_EQ(ui->GoldText->text(), "77");

    // A period of 0 never refreshes.
    ui->OpenFlameUpdate = true;
    ui->FlameUpdate = 0;
    stocks->PlayeGold = 5;
    // Twenty frames are twice the earlier period, so a refresh still running on the old setting
    // would replace 77 with 5.
    Step(20);
    EXPECT_EQ(ui->GoldText->text(), "77");
}

// A camera 10 m above the origin looking straight down, and the label manager on the canvas.
class ResourceLabelTest : public ui_test::UiFixture {
protected:
    ResourceLabelTest() {
        GameObject& cam = Create("Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 10, 0});
        cam.transform().SetRotation(Quaternion::Euler(90, 0, 0));
        camera = &cam.AddComponent<Camera>();

        // The sprites must be registered before the Find calls below look them up by name.
        for (const char* name : {"r_gold", "r_wood", "r_power", "r_house"}) {
            Sprite s;
            s.name = name;
            SpriteRegistry::Register(s);
        }
        // The template has to be added before the pool is configured, because the result of Find
        // is dereferenced there. Its icon and text are children, reached through the
        // ResourceTolipUI on the root.
        scene().Templates().Add("TDText", [](Scene& s) -> GameObject& {
            GameObject& go = CreateUiObject(s, "TDText", nullptr);
            go.GetComponent<RectTransform>()->SetSizeDelta({200, 60});
            auto& parts = go.AddComponent<Quarn::Ui::ResourceTolipUI>();
            parts.image = &CreateUiObject(s, "Icon", &go.transform()).AddComponent<Image>();
            parts.text = &CreateUiObject(s, "Text", &go.transform()).AddComponent<Text>();
            return go;
        });
        auto& labels = Box("ResourceLabels", {}, {}, nullptr, false);
        labels.SetAnchors({0, 0}, {1, 1});
        manager = &labels.gameObject().AddComponent<Quarn::Ui::ResourceUiManager>();
        auto& pool = CreateUiObject(scene(), "Pool", &labels.transform()).AddComponent<ObjectPool>();
        pool.Configure(*scene().Templates().Find("TDText"), 3);
        manager->TDText = &pool;
        manager->GoldSprite = SpriteRegistry::Find("r_gold");
        manager->WoodSprite = SpriteRegistry::Find("r_wood");
        manager->PowerSprite = SpriteRegistry::Find("r_power");
        manager->HouseSprite = SpriteRegistry::Find("r_house");
        manager->Offest = {0, 40, 0};
        Step();
    }
    // Visible labels are looked for among the manager's direct children. The name check leaves out
    // the Pool object, which is a child too. The result keeps child order, which the tests rely on
    // to find the newest label last.
    std::vector<GameObject*> Shown() const {
        std::vector<GameObject*> out;
        for (Transform* t : manager->transform().children())
            if (t->gameObject().activeSelf() && t->gameObject().name() == "TDText")
                out.push_back(&t->gameObject());
        return out;
    }
    Camera* camera;
    Quarn::Ui::ResourceUiManager* manager;
};

TEST_F(ResourceLabelTest, AGainLabelRisesOverItsPointAndHides) {
    const Vector3 spot{1, 0, 2};
    Vector3 screen = camera->WorldToScreenPoint(spot);
    Quarn::Ui::ResourceUiManager::Instance->CreateTDText(spot, "+20", Type::Wood);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    auto* parts = shown[0]->GetComponent<Quarn::Ui::ResourceTolipUI>();
    EXPECT_EQ(parts->text->text(), "+20");
    EXPECT_EQ(parts->image->sprite(), manager->WoodSprite);
    auto* rect = shown[0]->GetComponent<RectTransform>();
    EXPECT_NEAR(rect->position().x, screen.x, 1e-3f);
    EXPECT_NEAR(rect->position().y, screen.y + 40, 1e-3f);
    // An accelerating ease: well under half the way at half the time.
    RunFor(0.45f);
    // The whole rise is 150 units, from 40 to 190 above the screen point, so steady motion would
    // be near 75 at half time; the bound of 40 tells the ease apart.
    float risen = rect->position().y - (screen.y + 40);
    EXPECT_GT(risen, 5);
    EXPECT_LT(risen, 40);
    RunFor(0.5f);
    // The label is switched off rather than destroyed, so the pointers taken earlier can still be
    // read.
    EXPECT_FALSE(shown[0]->activeSelf());
    EXPECT_NEAR(rect->position().y, screen.y + 190, 1e-2f);
}

TEST_F(ResourceLabelTest, EachTypeShowsItsIconAndLabelsAreIndependent) {
    const std::pair<Type, const Sprite*> cases[] = {{Type::Gold, manager->GoldSprite},
                                                    {Type::Population, manager->HouseSprite},
                                                    {Type::Power, manager->PowerSprite}};
    for (auto [type, sprite] : cases) {
        // All labels use the same world point, so any later difference in height comes from their
        // ages alone.
        manager->CreateTDText({0, 0, 0}, "+1", type);
        EXPECT_EQ(Shown().back()->GetComponent<Quarn::Ui::ResourceTolipUI>()->image->sprite(), sprite);
        RunFor(0.3f);
    }
    // The first has risen furthest; the last is just starting.
    auto shown = Shown();
    // The labels are now 0.9, 0.6 and 0.3 seconds old, and all must still be showing.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(shown[0]->GetComponent<RectTransform>()->position().y,
              shown[2]->GetComponent<RectTransform>()->position().y);
    // The ages become 1.25, 0.95 and 0.65 seconds. The first two have run out and only the third
    // is left.
    RunFor(0.35f);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ResourceLabelTest, WithoutAMainCameraNothingShows) {
    // The camera keeps its tag; being inactive is enough for it not to count as the main camera.
    camera->gameObject().SetActive(false);
    manager->CreateTDText({0, 0, 0}, "+5", Type::Gold);
    EXPECT_TRUE(Shown().empty());
}

} // namespace
} // namespace gameui_test
