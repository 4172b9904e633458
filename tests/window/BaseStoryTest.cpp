// A base raised at the window by touches and a wave that breaks on it: the building menu's cards
// dragged out onto the ground and confirmed one after another (a gold mine first, whose gold pays for
// the laser tower later), the first wave biting through a wall while no tower stands, then a gun tower
// and a laser tower that kill the creatures of the next waves, and the gold and wood the summary
// accounts for shown on the HUD. The game runs in this process, in a window on a virtual X display of
// its own; after each frame the story looks at the game (and at the picture) and adds the touches of
// its next step to the input script.
#include "app/Headless.h"
#include "app/window/GlRenderer.h"
#include "app/window/ScriptedInput.h"
#include "app/window/Window.h"
#include "engine/assets/Json.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Building/Building.h"
#include "game/Building/BuildingCatalogue.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Level/Summary.h"
#include "game/Manager/BuildingManager.h"
#include "game/Manager/GameManager.h"
#include "game/Resource/ResourceManager.h"
#include "game/Spawn/WaveDirector.h"
#include "game/Ui/BaseBuildingUi.h"
#include "game/Ui/BuildingButton.h"
#include "game/Ui/BuildingUiClick.h"
#include "game/Ui/DetailUI.h"
#include "game/Ui/ResourceUi.h"
#include "game/Ui/ToolTipsUI.h"

#include "tests/window/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;
using Quarn::Building::Building;
using Quarn::Manager::GameManager;
using holdout::window::ScriptedInput;

using testing_support::VirtualDisplay;

// The mean difference of two pictures over a square around a point (in pixels from the bottom left).
double Difference(const Texture2D& a, const Texture2D& b, Vector2 at, int half) {
    // Pictures of different sizes, or an empty one, give -1, which no mean of absolute differences
    // can be.
    if (a.width != b.width || a.height != b.height || a.width == 0) return -1;
    double sum = 0;
    size_t all = 0;
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    // The square is cut at the picture's edges and leaves out its upper bound: half 6 covers 12 by
    // 12 pixels, 144 in the open.
    for (int y = std::max(0, cy - half); y < std::min(a.height, cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(a.width, cx + half); ++x, ++all) {
            // Three bytes a pixel, row after row: in a picture 640 wide, the pixel at x 10, y 2
            // starts at (2 * 640 + 10) * 3 = 3870.
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
            for (size_t ch = 0; ch < 3; ++ch) sum += std::abs(int(a.rgb[i + ch]) - int(b.rgb[i + ch]));
        }
    // The mean is per colour channel, on the scale of 0 to 255. A point so far outside that no
    // pixel is left gives -1 as well.
    return all ? sum / static_cast<double>(all * 3) : -1;
}

// One building the story raises: its kind, the menu page its card is on (0 base, 1 turrets, 2 walls)
// and where it goes beside the player's start.
struct Plan {
    // The kind is the key for the catalogue and for the manager's tallies, so its spelling must
    // match both.
    const char* kind;
    int page;
    float dx, dz;
};

// A state machine driven from outside: the game calls Frame after a frame, Frame decides whether
// it is time to look, and Look handles the current step and moves on to the next one. Touches
// asked for in one look take effect on later frames, so their outcome is checked in a later look.
class Story {
public:
    // The values index kStepNames, so a new step needs its name at the same place there.
    enum class Step { Setting, Building, Built, WallFalling, Towers, Defending, Accounting, Done };
    static constexpr const char* kStepNames[] = {"setting",  "building",  "built",      "wall falling",
                                                 "towers",   "defending", "accounting", "done"};

    Step step = Step::Setting;
    std::string journal;

    // Returns whether the game should run on. False comes from a failure or from reaching the last
    // step.
    bool Frame(int64_t frame, ScriptedInput& script) {
        frame_ = frame;
        script_ = &script;
        scene_ = SceneManager::Active();
        if (!scene_ || !GameManager::Instance) return Fail("no game is running");
        if (frame < 2) return true;
        // Checked before the wait below, so a step that keeps asking for more waiting still runs
        // out of time.
        if (frame >= deadline_) return Fail("this step did not come in time");
        if (frame < nextLook_) return true;
        const Step before = step;
        const bool goOn = Look();
        if (step != before) {
            Note(std::string("→ ") + kStepNames[static_cast<int>(step)]);
            // Only a change of step renews the deadline. The buildings of one plan share a single
            // allowance of 7200 frames, including the time spent waiting for gold.
            deadline_ = frame + kStepFrames;
        }
        return goOn && step != Step::Done;
    }

private:
    // Generous: the first waves take a minute or more of game time over the wall.
    static constexpr int64_t kStepFrames = 60 * 120;

    // Before any tower: the resource buildings, the medical station, a gate and a wall beside the player,
    // where the first wave's creatures will bite it. The towers come once the first wave has done so.
    static constexpr Plan kBase[] = {
        {"GoldMine", 0, -3, 3}, {"MedicalStation", 0, 3, -3}, {"Gate", 2, 0, 4}, {"Wall", 2, 2.5f, 0}};
    static constexpr Plan kTowers[] = {{"GunTower", 1, -2, -4}, {"LaserTower", 1, -3.5f, -0.5f}};

    // Handles one look at the current step. A missed EXPECT is recorded and the story goes on;
    // Fail returns false and ends it, for cases where the next step could not work.
    bool Look() {
        GameManager& game = *GameManager::Instance;
        switch (step) {
        case Step::Setting: {
            player_ = game.Player.Get();
            if (!player_) return Fail("the level has no player");
            // Only the base fights: the player, who cannot die, fires no gun of their own.
            player_->GetComponent<Quarn::Controller::QCharacterController>()->OpenInvincible = true;
            director_ = scene_->FindObjectOfType<Quarn::Spawn::WaveDirector>();
            if (!director_) return Fail("the level has no wave director");
            // Fixed once: the plans' offsets count from this spot, wherever the player may be
            // later.
            start_ = player_->transform().position();
            // The bare ground is taken before anything is built and serves as the baseline twice,
            // when the base stands and after the wall has fallen. Comparing by pixel needs the
            // view to stay where it is in between.
            ground_ = Picture();
            goldAtStart_ = Stocks().PlayeGold;
            Note("player at " + std::to_string(start_.x) + " " + std::to_string(start_.y) + " " + std::to_string(start_.z) +
                 (player_->activeInHierarchy() ? " on the ground" : " not out yet"));
            Note("gold " + std::to_string(goldAtStart_) + ", wood " + std::to_string(Stocks().PlayeWood));
            step = Step::Building;
            return true;
        }
        case Step::Building:
            // Repeated at each look, so a gun switched on again in the meantime is switched off.
            DisarmPlayer();
            // False means a failure. True may also mean that a building is still under way, so
            // next_ tells whether the plan is finished.
            if (!BuildNext(kBase, std::size(kBase))) return false;
            if (next_ < std::size(kBase)) return true;
            step = Step::Built;
            // The same counter walks kTowers later and has to start from its first entry.
            next_ = 0;
            Wait(20);
            return true;
        case Step::Built: {
            // Each building stands where its card was dropped, in the game and in the picture.
            if (director_->wavesStarted > 0) return Fail("the first wave came before the base was built");
            const Texture2D now = Picture();
            for (Building* b : built_) {
                EXPECT_FALSE(b->IsDead) << b->gameObject().name();
                // Samples a point 0.8 above the building's position, so the square falls on its
                // body and not on the ground at its foot.
                const double d = Difference(ground_, now, Screen(b->transform().position() + Vector3{0, 0.8f, 0}), 6);
                // A mean of 12 out of 255 is a change of about 5 percent in each channel, averaged
                // over the square.
                EXPECT_GT(d, 12) << "the picture shows nothing new where the " << b->gameObject().name() << " stands";
                Note(b->gameObject().name() + " drawn, " + std::to_string(d) + " from the bare ground");
                // Overwritten for each building, so after the loop it holds the last one's value.
                // That is the wall's, because the wall is last in kBase; the line that sets wall_
                // relies on the same order.
                wallDrawn_ = d;
            }
            wall_ = built_.back();
            // The very point measured above, kept now because it is needed after the wall has
            // fallen.
            wallSpot_ = wall_->transform().position() + Vector3{0, 0.8f, 0};
            step = Step::WallFalling;
            return true;
        }
        case Step::WallFalling:
            DisarmPlayer();
            // The flag lets the wave be noted once, on the first look that finds it started.
            if (director_->wavesStarted > 0 && !waveSeen_) {
                waveSeen_ = true;
                EXPECT_GT(Creatures().size(), 0u) << "the wave's creatures are out";
                Note("wave 1 with " + std::to_string(Creatures().size()) + " creatures at " +
                     std::to_string(Time::GameTime()) + " s");
            }
            // While the wall stands the story looks again every 15 frames, until the step's
            // deadline.
            if (!wall_->IsDead) {
                Wait(15);
                return true;
            }
            // Catches a wall that went down before a wave had been noticed.
            EXPECT_TRUE(waveSeen_) << "a wave arrived";
            EXPECT_EQ(Manager().tallies["Wall"].destroyed, 1) << "the wall is counted destroyed";
            // The wall is still read through the kept pointer after its death: the checks expect
            // it to be switched off and dropped from the manager's list, not deleted.
            EXPECT_EQ(Manager().GetBuilding(*wall_), nullptr) << "the manager lets the wall go";
            Note("wall down at " + std::to_string(Time::GameTime()) + " s");
            EXPECT_FALSE(wall_->gameObject().activeInHierarchy()) << "the fallen wall is taken off the ground";
            step = Step::Towers;
            return true;
        case Step::Towers:
            DisarmPlayer();
            if (!BuildNext(kTowers, std::size(kTowers))) return false;
            if (next_ < std::size(kTowers)) return true;
            step = Step::Defending;
            return true;
        case Step::Defending: {
            DisarmPlayer();
            auto& tallies = Manager().tallies;
            // Both towers need a kill of their own. If one of them kills everything, the step runs
            // into its deadline.
            if (tallies["GunTower"].kills == 0 || tallies["LaserTower"].kills == 0) {
                Wait(15);
                return true;
            }
            Note("kills: gun tower " + std::to_string(tallies["GunTower"].kills) + ", laser tower " +
                 std::to_string(tallies["LaserTower"].kills) + " at " + std::to_string(Time::GameTime()) + " s");
            // Where the wall stood the picture is close to the bare ground again (the odd creature or
            // body aside), far from what it was while the wall stood.
            const double gone = Difference(ground_, Picture(), Screen(wallSpot_), 6);
            Note("the wall's spot now " + std::to_string(gone) + " from the bare ground");
            // Half of what the wall itself changed: with 40 measured while it stood, the spot must
            // now be less than 20 from the bare ground.
            EXPECT_LT(gone, wallDrawn_ / 2) << "the picture still shows the wall";
            step = Step::Accounting;
            return true;
        }
        case Step::Accounting: {
            // The strip refreshes on its own frames; the story looks until it has.
            const nlohmann::ordered_json summary = Quarn::Level::Summarize(*scene_, 1);
            const std::string gold = Quarn::Ui::WholeNumberText(float(summary["resources"]["gold"]));
            const std::string wood = Quarn::Ui::WholeNumberText(float(summary["resources"]["wood"]));
            if (Caption("HUD/ResourceStrip/Gold/Text") != gold || Caption("HUD/ResourceStrip/Wood/Text") != wood) {
                // There is no Wait here, so the captions are compared on successive frames. The
                // first 119 mismatches are let pass; the 120th falls through to the two checks,
                // which then report both texts.
                if (++accountingLooks_ < 120) return true;
                EXPECT_EQ(Caption("HUD/ResourceStrip/Gold/Text"), gold);
                EXPECT_EQ(Caption("HUD/ResourceStrip/Wood/Text"), wood);
            }
            for (const char* res : {"gold", "wood"}) {
                const auto& e = summary["economy"][res];
                // The stock must follow from its account: for example, a start of 500 with 120
                // produced and 300 spent, and nothing else, has to leave 320.
                const double sum = double(e["start"]) + double(e["produced"]) + double(e["refunded"]) +
                                   double(e["traded"]) - double(e["spent"]) + double(e["other"]);
                EXPECT_NEAR(sum, double(summary["resources"][res]), 0.01) << res << ": " << e.dump();
                Note(std::string(res) + ": " + e.dump() + " = " + summary["resources"][res].dump());
            }
            EXPECT_GT(double(summary["economy"]["gold"]["produced"]), 0) << "the gold mine produced";
            EXPECT_GT(double(summary["economy"]["gold"]["spent"]), 0);
            EXPECT_GT(double(summary["economy"]["wood"]["spent"]), 0);
            // One of each kind, the fallen wall included: its loss is counted apart and does not
            // lower the number built.
            for (const char* kind : {"GoldMine", "MedicalStation", "Gate", "Wall", "GunTower", "LaserTower"})
                EXPECT_EQ(summary["buildings"]["kinds"][kind]["built"], 1) << kind;
            step = Step::Done;
            return true;
        }
        // Frame already returns false on the look that enters this step, so the game normally ends
        // before this case is reached.
        case Step::Done:
            return false;
        }
        return false;
    }

    // Raises the plan's next building through the menu: open it on the card's page, drag the card out
    // onto the ground, confirm. Waits for gold the card's cost needs (the gold mine earns it).
    bool BuildNext(const Plan* plans, size_t count) {
        // Guards the index below when the plan is already finished.
        if (next_ >= count) return true;
        const Plan& plan = plans[next_];
        // The address of this data also identifies the card in the menu later on.
        const Quarn::Building::BuildingLevelDB* data = scene_->Service<Quarn::Building::BuildingCatalogue>().Data(plan.kind);
        if (!data) return Fail(std::string("no building kind ") + plan.kind);
        // A new building is paid for at the price of its first level.
        const auto& cost = data->buildingLevels[0];
        auto* hub = Quarn::Ui::DetailUI::Instance;
        auto* menu = scene_->FindObjectOfType<Quarn::Ui::BuildingButton>();
        if (!hub || !menu) return Fail("the level has no building screens");
        // One phase a look: 0 waits for the stocks and opens the menu, 1 picks the page, 2 drags
        // the card, 3 confirms, 4 checks the result. The waits between them give the scripted
        // touches time to be played and the screens time to answer.
        switch (phase_) {
        case 0: // waiting for the stocks, then opening the menu
            // Too little of a stock leaves the phase at 0 and looks again half a second later, at
            // 60 frames a second.
            if (!Stocks().CheckResourceEnough(float(cost.Gold), float(cost.Wood), float(cost.Power))) {
                Wait(30);
                return true;
            }
            // A menu still open from the building before needs no tap.
            if (!menu->IsOpen()) Tap("BuildingScreens/BuildButton");
            phase_ = 1;
            // The tap goes down on the next frame and up on the one after, so six frames leave a
            // few for the menu to react.
            Wait(6);
            return true;
        case 1: {
            // Indexed by Plan::page, in the same order as the page names in the next phase: 0
            // base, 1 turrets, 2 walls.
            const char* tabs[] = {"Base", "Turret", "Wall"};
            Tap(std::string("BuildingScreens/BuildingUi/SelectUi/") + tabs[plan.page]);
            phase_ = 2;
            Wait(6);
            return true;
        }
        case 2: {
            const char* pages[] = {"BaseBuildingUi", "TurretBuildingUi", "WallBuildingUi"};
            auto* page = Ui(std::string("BuildingScreens/BuildingUi/") + pages[plan.page]).GetComponent<Quarn::Ui::BaseBuildingUi>();
            Quarn::Ui::BuildingUiClick* card = nullptr;
            for (const auto& c : page->buildingUiClicks)
                if (c->buildingData == data) card = c.Get();
            if (!card) return Fail(std::string("no card for ") + plan.kind);
            const auto corners = card->GetComponent<RectTransform>()->GetWorldCorners();
            // The middle of the card, halfway between two opposite corners.
            const Vector2 from{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
            const Vector3 spot = start_ + Vector3{plan.dx, 0, plan.dz};
            const Vector2 to = Screen(spot);
            // At clamps to the screen, so without this check a spot outside would quietly become
            // one on the edge and the building would be dropped somewhere else.
            if (to.x < 0 || to.y < 0 || to.x > Input::screenSize().x || to.y > Input::screenSize().y)
                return Fail(std::string("the spot for the ") + plan.kind + " is off the screen");
            // A script line holds the frame, the action, the finger and the place as fractions of
            // the screen. Looking at frame 100, the finger goes down at 101, moves from 102 to 115
            // and lifts at 116.
            std::string lines = std::to_string(frame_ + 1) + " down 0 " + At(from) + "\n";
            // Even steps from card to spot; the fourteenth lands on the spot itself, so the finger
            // lifts where it already is.
            for (int i = 1; i <= 14; ++i)
                lines += std::to_string(frame_ + 1 + i) + " move 0 " + At(from + (to - from) * (float(i) / 14)) + "\n";
            lines += std::to_string(frame_ + 16) + " up 0 " + At(to) + "\n";
            Touch(lines);
            Note(std::string("drag ") + plan.kind + " from " + At(from) + " to " + At(to));
            phase_ = 3;
            // The finger lifts 16 frames from now, which leaves six for the confirm button to come
            // up.
            Wait(22);
            return true;
        }
        case 3:
            if (!hub->ConfirmShown() || !Ui("BuildingScreens/ConfirmBuilding/Confirm").activeInHierarchy())
                return Fail(std::string("no confirm for the ") + plan.kind + " dropped on the ground (tip: " + LastTip() +
                            ", menu " + (menu->IsOpen() ? "open" : "closed") + ")");
            // Read before the tap, so the next phase can ask for exactly one more.
            builtBefore_ = Manager().tallies[plan.kind].built;
            Tap("BuildingScreens/ConfirmBuilding/Confirm");
            phase_ = 4;
            Wait(8);
            return true;
        case 4: {
            if (Manager().tallies[plan.kind].built != builtBefore_ + 1) return Fail(std::string("the ") + plan.kind + " was not built");
            Building* b = Manager().LastBuilt();
            if (!b) return Fail("the manager names no last building");
            // Measured over the ground, with height left out. A gold mine planned at -3, 3 and
            // standing at -3.5, 3.5 is about 0.71 off, within the 1.5 allowed.
            EXPECT_LT(std::hypot(b->transform().position().x - start_.x - plan.dx, b->transform().position().z - start_.z - plan.dz), 1.5f)
                << plan.kind << " stands where it was dropped";
            // Kept in the order of the plan; the step that looks at the finished base takes the
            // last one for the wall.
            built_.push_back(b);
            Note(std::string(plan.kind) + " built at " + std::to_string(Time::GameTime()) + " s, gold left " +
                 std::to_string(Stocks().PlayeGold));
            // Back to the first phase together with the step to the next entry, so the next look
            // starts a fresh building.
            phase_ = 0;
            ++next_;
            Wait(4);
            return true;
        }
        }
        return true;
    }

    static std::string LastTip() {
        const Quarn::Ui::ToolTipsUI* tips = Quarn::Ui::ToolTipsUI::Instance;
        return tips ? tips->LastInfo : std::string();
    }
    // Does nothing if no shooter is found or it is already off, so it may be called at any look
    // once the player is known.
    void DisarmPlayer() {
        if (auto* shooter = player_->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true))
            if (shooter->enabled()) shooter->SetEnabled(false);
    }

    // Adds the journal to the failure and returns false, so that a caller can write "return
    // Fail(...)" and the false travels through Look and Frame to end the game.
    bool Fail(const std::string& why) {
        ADD_FAILURE() << "at \"" << kStepNames[static_cast<int>(step)] << "\", frame " << frame_ << ": " << why
                      << "\n" << journal;
        return false;
    }
    void Note(const std::string& what) { journal += "  frame " + std::to_string(frame_) + ": " + what + "\n"; }
    // Counts from the current frame, and a later call in the same look replaces an earlier one.
    // The step's deadline is not moved.
    void Wait(int frames) { nextLook_ = frame_ + frames; }

    Quarn::Manager::BuildingManager& Manager() { return *Quarn::Manager::BuildingManager::_Instance; }
    Quarn::Manager::ResourceManager& Stocks() { return *Quarn::Manager::ResourceManager::_Instance; }
    // The first part of the path names a root object and the rest is searched below it:
    // "HUD/ResourceStrip/Gold/Text" looks for "ResourceStrip/Gold/Text" under "HUD". If a root of
    // that name lacks the rest, the next one is tried; a path found nowhere throws.
    GameObject& Ui(const std::string& path) {
        const size_t slash = path.find('/');
        for (Transform* root : scene_->Roots()) {
            if (root->gameObject().name() != path.substr(0, slash)) continue;
            // A path without a slash is the root's own name, since substr up to npos takes the
            // whole string.
            if (slash == std::string::npos) return root->gameObject();
            if (Transform* t = root->Find(path.substr(slash + 1))) return t->gameObject();
        }
        throw std::runtime_error("no UI object " + path);
    }
    std::string Caption(const std::string& path) { return Ui(path).GetComponent<Text>()->text(); }
    // The living enemies, gathered anew at each call; those with no health left are not counted.
    std::vector<const Quarn::Ai::QAIBase*> Creatures() {
        std::vector<const Quarn::Ai::QAIBase*> found;
        for (const auto* ai : scene_->FindObjectsOfType<Quarn::Ai::QAIBase>(false))
            if (ai->CurFactions == Quarn::Factions::Factions::Enemy && ai->CurHealth > 0) found.push_back(ai);
        return found;
    }
    Vector2 Screen(Vector3 world) const {
        const Vector3 p = Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    Texture2D Picture() {
        Texture2D picture;
        // Qualified because the method named Screen hides the engine's type inside this class.
        holdout::window::GlRenderer::ReadPixels(0, engine::Screen::width(), engine::Screen::height(), picture);
        return picture;
    }

    // Turns pixels into the fractions a script line wants: 320, 90 on a screen of 640 by 360
    // becomes "0.5 0.25". Places outside are moved to the nearest edge.
    std::string At(Vector2 pixels) const {
        const Vector2 screen = Input::screenSize();
        std::ostringstream at;
        at << std::clamp(pixels.x / screen.x, 0.0f, 1.0f) << ' ' << std::clamp(pixels.y / screen.y, 0.0f, 1.0f);
        return at.str();
    }
    void Touch(const std::string& lines) { script_->Add(ScriptedInput::Parse(lines, "story")); }
    // Taps the middle of a button with finger 0: down on the next frame, up on the one after. A
    // covered button is reported, but the touch is still sent.
    void Tap(const std::string& path) {
        GameObject& button = Ui(path);
        const auto c = button.GetComponent<RectTransform>()->GetWorldCorners();
        const Vector2 pixels{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        // The topmost object may be a part of the button, such as its caption. Walking up its
        // parents finds the button in that case; running out of parents means something else lies
        // on top.
        const GameObject* top = EventSystem::Of(*scene_).TopHit(pixels);
        const Transform* t = top ? &top->transform() : nullptr;
        while (t && t != &button.transform()) t = t->parent();
        EXPECT_TRUE(t) << path << " is covered by " << (top ? top->name() : std::string("nothing that takes touches"));
        const std::string at = At(pixels);
        Touch(std::to_string(frame_ + 1) + " down 0 " + at + "\n" + std::to_string(frame_ + 2) + " up 0 " + at + "\n");
    }

    // The first deadline counts from frame 0; later ones count from the frame on which the step
    // changed.
    int64_t frame_ = 0, nextLook_ = 0, deadline_ = kStepFrames;
    Scene* scene_ = nullptr;
    ScriptedInput* script_ = nullptr;
    GameObject* player_ = nullptr;
    Quarn::Spawn::WaveDirector* director_ = nullptr;
    Vector3 start_;
    Texture2D ground_;
    float goldAtStart_ = 0;
    size_t next_ = 0;
    int phase_ = 0, builtBefore_ = 0, accountingLooks_ = 0;
    bool waveSeen_ = false;
    // Plain pointers into the scene; the story does not own the buildings.
    std::vector<Building*> built_;
    Building* wall_ = nullptr;
    Vector3 wallSpot_;
    double wallDrawn_ = 0;
};

TEST(BaseStory, ABaseBuiltByTouchHoldsAWaveWhileAWallFallsAndTheStocksAddUp) {
    // Declared first, so the display lives until the game and everything else in the test is done
    // with it.
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no X display can be made here (Xvfb is missing or did not start)";
    // The environment is set before the game starts, so that its window opens on this display and
    // Mesa draws in software, without a graphics card.
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("HOLDOUT_SKIP_ARRIVAL", "1", 1);
    unsetenv("HOLDOUT_INPUT_SCRIPT");
    // The process id keeps test runs that go on at the same time out of each other's files.
    const fs::path dir = fs::path(::testing::TempDir()) / ("holdout_base_story_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Content::SetRoot(HOLDOUT_CONTENT_DIR);

    holdout::Options options;
    options.frames = 60 * 60 * 6; // a cap: the story ends the game once it is told
    options.settingsFile = (dir / "settings.json").string();
    engine::Settings settings;
    settings.windowWidth = 640;
    settings.windowHeight = 360;
    settings.frameLimit = 0;
    settings.tutorial = false;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    std::ofstream(options.settingsFile) << settings.ToJson(false).dump();

    Story story;
    const int code = holdout::RunWindowed(options, settings, nullptr,
                                          [&](int64_t frame, holdout::window::ScriptedInput& script) {
                                              return story.Frame(frame, script);
                                          });
    // Taken back because the environment belongs to the whole process and would reach the tests
    // that run after this one.
    unsetenv("HOLDOUT_SKIP_ARRIVAL");
    Input::Reset();
    fs::remove_all(dir);
    std::printf("%s", story.journal.c_str());
    EXPECT_EQ(code, 0);
    // The exit code does not tell how far the story came, so the step is checked as well.
    EXPECT_EQ(story.step, Story::Step::Done) << "the story stopped at \""
                                             << Story::kStepNames[static_cast<int>(story.step)] << "\"\n"
                                             << story.journal;
}

} // namespace
