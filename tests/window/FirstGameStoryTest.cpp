// A person's first game at the window, told as one story and played through touches: the helicopter,
// the jump and the landing, night and rain, an advert for a car, a drive through the creatures, leaving
// the car, death, an advert for a revival and playing on. The game runs in this process, in a window on
// a virtual X display of its own; after each frame the story looks at the game (and at the picture
// drawn) and adds the touches of its next step to the input script.
#include "app/Headless.h"
#include "app/window/GlRenderer.h"
#include "app/window/ScriptedInput.h"
#include "app/window/Window.h"
#include "engine/ads/AdProvider.h"
#include "engine/assets/Json.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Controller/QCharacterController.h"
#include "game/Controller/TDCharacterShooter.h"
#include "game/Controller/TopDownCamaraController.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/RewardManager.h"
#include "game/Other/Parachute.h"
#include "game/Other/Parachuting.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "game/Vehicle/DrivableVehicle.h"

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
using Quarn::Manager::GameManager;
using Clock = Quarn::TimeWeatherManager::TimeWeatherManager;
using holdout::window::ScriptedInput;

using testing_support::VirtualDisplay;

// A distance over the ground.
float Flat(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The median brightness of the middle of a picture.
int MiddleLuma(const Texture2D& picture) {
    // Takes every second pixel both ways from the middle half of the picture, 160 by 90 samples at
    // 640 by 360, which leaves out what is drawn along the edges.
    std::vector<int> values;
    for (int y = picture.height / 4; y < picture.height * 3 / 4; y += 2)
        for (int x = picture.width / 4; x < picture.width * 3 / 4; x += 2) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 3;
            // The weights add up to 1000, so the result stays between 0 and 255: red 100, green
            // 200, blue 50 gives (29900 + 117400 + 5700) / 1000 = 153.
            values.push_back((picture.rgb[i] * 299 + picture.rgb[i + 1] * 587 + picture.rgb[i + 2] * 114) / 1000);
        }
    if (values.empty()) return -1;
    // Puts just the middle value in its place, without a full sort. For an even count it is the
    // upper of the two middle ones. As a median it is hardly moved by a few very bright or dark
    // spots.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The share of the middle of a picture in the advert's dark blue-black backdrop.
double AdvertShare(const Texture2D& picture) {
    size_t hits = 0, all = 0;
    for (int y = picture.height / 4; y < picture.height * 3 / 4; y += 2)
        for (int x = picture.width / 4; x < picture.width * 3 / 4; x += 2, ++all) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 3;
            const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
            // Dark in all three channels, and at least as blue as it is red: 10, 14, 20 counts,
            // while a dark brown of 30, 20, 10 does not.
            if (r < 40 && g < 48 && b < 56 && b >= r) ++hits;
        }
    return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
}

// The story, one step after another. Each step checks what it came for, then touches what the person
// would touch next; a step that does not come within its time ends the game there.
class Story {
public:
    // The values index kStepNames below, so both lists must keep the same order and length.
    enum class Step {
        InTheHelicopter,
        Jumped,
        Landed,
        NightFalling,
        WaitingForAClearSky,
        Raining,
        AdvertForACar,
        CarFalling,
        BesideTheCar,
        Driving,
        Leaving,
        OnFoot,
        Dead,
        AdvertForARevival,
        PlayingOn,
        Done,
    };
    static constexpr const char* kStepNames[] = {
        "in the helicopter", "jumped", "landed", "night falling", "waiting for a clear sky", "raining",
        "advert for a car", "car falling", "beside the car", "driving", "leaving", "on foot", "dead",
        "advert for a revival", "playing on", "done"};

    Step step = Step::InTheHelicopter;
    std::string journal; // what happened, for the failure message

    // Called after a frame; returns whether the game should run on. It fetches the scene anew,
    // gives up on a step that is overdue, and otherwise looks unless a step has asked to wait.
    bool Frame(int64_t frame, ScriptedInput& script) {
        frame_ = frame;
        script_ = &script;
        scene_ = SceneManager::Active();
        if (!scene_ || !GameManager::Instance) return Fail("no game is running");
        if (frame < 2) return true;
        // Tested before the wait, so repeated waiting cannot keep a stuck step alive.
        if (frame >= deadline_) return Fail("this step did not come in time");
        if (frame < nextLook_) return true;
        const Step before = step;
        const bool goOn = Look();
        if (step != before) {
            Note(std::string("→ ") + kStepNames[static_cast<int>(step)]);
            // The allowance starts again when the step changes, not at each look.
            deadline_ = frame + kStepFrames;
        }
        return goOn && step != Step::Done;
    }

private:
    // 5400 frames, a minute and a half at 60 frames a second.
    static constexpr int64_t kStepFrames = 60 * 90;

    // One look at the current step. Returning true with the step unchanged means "not yet"; Fail
    // ends the story where later steps would have nothing to work with.
    bool Look() {
        GameManager& game = *GameManager::Instance;
        auto* camera = Quarn::Controller::TopDownCamaraController::instance;
        switch (step) {
        case Step::InTheHelicopter: {
            // Kept for the whole story as the person's own body, because the game's Player becomes
            // the car during the drive and has to be this object again afterwards.
            character_ = game.Player.Get();
            if (!character_) return Fail("the level has no player");
            vitals_ = character_->GetComponent<Quarn::Controller::QCharacterController>();
            EXPECT_FALSE(character_->activeSelf()) << "the player waits in the helicopter";
            GameObject* helicopter = scene_->Find("Helicopter");
            EXPECT_TRUE(helicopter && camera && camera->Target.Get() == helicopter) << "the camera shows the helicopter";
            EXPECT_TRUE(Ui("WorldUi/JumpButton").activeInHierarchy()) << "with the jump button";
            parachute_ = scene_->FindObjectOfType<Quarn::Other::Parachute>(true);
            if (!parachute_) return Fail("the level has no parachute");
            // Added before the jump is tapped, so the landing cannot be missed. It captures the
            // story itself, which therefore has to outlive the game's run.
            parachute_->LandingEvent.AddListener([this] { ++landings_; });
            Tap("WorldUi/JumpButton");
            step = Step::Jumped;
            return true;
        }
        case Step::Jumped:
            // Looks again on the next frame until the landing; the step's deadline bounds the
            // fall.
            if (!parachute_->Landed()) return true;
            EXPECT_FALSE(Ui("WorldUi/JumpButton").activeSelf()) << "the jump button is gone";
            EXPECT_TRUE(character_->activeSelf());
            EXPECT_NEAR(character_->transform().position().y, GroundAt(character_->transform().position()), 0.1f)
                << "the player stands on the ground";
            EXPECT_EQ(camera->Target.Get(), character_) << "the camera follows the player";
            // The landing is announced exactly once.
            EXPECT_EQ(landings_, 1);
            EXPECT_TRUE(scene_->Service<AudioManager>().IsPlaying("BackgroundMusic")) << "the music starts";
            step = Step::Landed;
            Wait(30);
            return true;
        case Step::Landed: {
            // Brightness and sunlight by day are measured before the clock is moved, as the night
            // is judged against them.
            dayLuma_ = MiddleLuma(Picture());
            if (const GameObject* sun = scene_->Find("Sun")) daySun_ = sun->GetComponent<Light>()->intensity;
            // Evening, through the clock's own setting: the day's hour is set and loaded.
            Clock* clock = Clock::_Instance;
            if (!clock) return Fail("the level has no clock");
            EXPECT_EQ(clock->_timeSlot, Quarn::TimeWeatherManager::TimeSlot::day) << "the game starts by day";
            // The first part is carried over from the clock's current time, and the rest makes it
            // ten to seven in the evening. SetTime comes after, since it loads what is set here.
            clock->CurTime1 = {clock->CurTime2.x, 18, 50, 0};
            clock->SetTime();
            step = Step::NightFalling;
            return true;
        }
        case Step::NightFalling: {
            Clock& clock = *Clock::_Instance;
            // Night has to come from the clock itself, running on from the evening.
            if (clock._timeSlot != Quarn::TimeWeatherManager::TimeSlot::night) return true;
            Wait(10);
            // The first look in the night just sets the flag; the measuring is done ten frames
            // later, when the light and the sounds have had time to follow.
            if (!nightSeen_) {
                nightSeen_ = true;
                return true;
            }
            EXPECT_TRUE(scene_->Service<AudioManager>().IsPlaying("AmbienceNight")) << "the night's sounds";
            const Light* sun = scene_->Find("Sun") ? scene_->Find("Sun")->GetComponent<Light>() : nullptr;
            // Less than a fifth of the day's light: an intensity of 1 by day must have dropped
            // below 0.2.
            EXPECT_TRUE(sun && sun->intensity < daySun_ * 0.2f) << "the sun is down";
            const int nightLuma = MiddleLuma(Picture());
            // Medians are compared: a day at 120 asks for a night below 60.
            EXPECT_LT(nightLuma, dayLuma_ / 2) << "the picture darkens: day " << dayLuma_ << ", night " << nightLuma;
            Note("night: luma " + std::to_string(dayLuma_) + " by day, " + std::to_string(nightLuma) + " now");
            step = Step::WaitingForAClearSky;
            return true;
        }
        case Step::WaitingForAClearSky: {
            // The clock works on one frame in five. A weather drawn while the last one's start is still
            // spent ends on the clock's next working frame; only a working frame that draws no weather
            // makes a new one start properly. So the rain is drawn on a clear sky just after a working
            // frame, and drawn again, after one working frame left to the game's own draw, until it
            // holds over a working frame of its own.
            Clock& clock = *Clock::_Instance;
            // If rain is drawn at frame 500, it is checked at 505. If it did not hold, 510 is left
            // to the game, and 515 is the first frame on which it may be drawn again.
            if (Time::FrameCount() % 5 != 0) return true;
            const Quarn::TimeWeatherManager::Weather* now = clock.CurrentWeather();
            if (rainDrawn_) {
                rainDrawn_ = false;
                // It must be raining now and the count of rains must have gone up since the draw;
                // a rain that was drawn but not properly started fails the second part.
                if (now && now->WeatherName == "雨" && clock.weathersSeen["雨"] > rainsBefore_) {
                    Note("rain after " + std::to_string(rainDraws_) + " draws");
                    step = Step::Raining;
                    Wait(20);
                }
                return true;
            }
            // Set together with rainDrawn_ but used up one working frame later, since the check
            // above returns first.
            if (leftToTheGame_) {
                leftToTheGame_ = false;
                return true;
            }
            // A weather the game drew for itself is left to run out before the next try.
            if (now) return true;
            rainsBefore_ = clock.weathersSeen["雨"];
            // Set directly before the draw, so that no other roll can use up the two numbers.
            Random::Script({1, 3000}); // the weather roll that picks rain, and how long it lasts
            clock.GenerateWeather();
            const Quarn::TimeWeatherManager::Weather* rain = clock.CurrentWeather();
            if (!rain || rain->WeatherName != "雨") return Fail("the weather draw did not pick rain");
            ++rainDraws_;
            // Tells the next two working frames what to do: first check the rain, then leave one
            // to the game.
            rainDrawn_ = leftToTheGame_ = true;
            return true;
        }
        case Step::Raining: {
            const Quarn::TimeWeatherManager::Weather* rain = Clock::_Instance->CurrentWeather();
            if (!rain) return Fail("the rain stopped before it showed");
            if (!rain->WeatherVFXInstance) return Fail("no rain falls, the weather is " + rain->WeatherName);
            const ParticleSystem& drops = *rain->WeatherVFXInstance.Get();
            EXPECT_TRUE(drops.gameObject().activeInHierarchy()) << "the rain falls";
            // The effect should hang at the weather's own offset from the player, and so move
            // along with them.
            const Vector3 over = Clock::_Instance->Play->transform().position() + rain->PositionOffest;
            EXPECT_LT(Vector3::Distance(drops.transform().position(), over), 0.5f) << "over the player";
            if (!rain->WeatherSound.empty()) {
                EXPECT_TRUE(scene_->Service<AudioManager>().IsPlaying(rain->WeatherSound)) << "with its sound";
            }
            // The caption reads "get for free": the car is offered for an advert.
            EXPECT_EQ(Caption("WorldUi/VehicleButton"), "免费获得");
            Tap("WorldUi/VehicleButton");
            step = Step::AdvertForACar;
            Wait(20);
            return true;
        }
        case Step::AdvertForACar: {
            auto* rewards = Quarn::Manager::RewardManager::Instance;
            // The first look checks the advert on the screen; later ones wait for its reward.
            if (!advertSeen_) {
                advertSeen_ = true;
                const ads::AdProvider* provider = ads::Ads::Provider();
                EXPECT_TRUE(provider && provider->Showing()) << "the advert plays";
                EXPECT_TRUE(Ui("AdOverlay/Panel").activeInHierarchy()) << "over the game";
                const double share = AdvertShare(Picture());
                EXPECT_GT(share, 0.6) << "the advert covers the view";
                EXPECT_EQ(rewards->advertsShown, 1);
                return true;
            }
            // Looked at on each frame, so that the place noted below is where the player stands as
            // the reward comes.
            if (rewards->advertsRewarded < 1) return true;
            // Cleared because the revival's advert uses the same flag.
            advertSeen_ = false;
            // The caption now reads "waiting to cool down": the offer is closed for a while after
            // the reward.
            EXPECT_EQ(Caption("WorldUi/VehicleButton"), "等待冷却");
            spot_ = character_->transform().position();
            step = Step::CarFalling;
            return true;
        }
        case Step::CarFalling:
            // The person waits for the car to come down beside them.
            car_ = Vehicle("Car");
            if (!car_ || !Ui("WorldUi/VehiclePanel").activeSelf()) return true;
            // More than 0.3 above the ground the car is still falling.
            if (car_->transform().position().y > GroundAt(car_->transform().position()) + 0.3f) return true;
            EXPECT_LT(Flat(car_->transform().position() - spot_), 2.0f) << "dropped on the player's spot";
            Tap("WorldUi/VehiclePanel/EnterButton");
            step = Step::BesideTheCar;
            Wait(10);
            return true;
        case Step::BesideTheCar:
            // Getting in makes the car the game's Player. Without that the steering would move
            // nobody, so the story ends here.
            if (GameManager::Instance->Player.Get() != &car_->gameObject()) return Fail("the enter button did not get in");
            EXPECT_FALSE(character_->activeSelf()) << "the driver is inside";
            EXPECT_EQ(camera->Target.Get(), &car_->gameObject()) << "the camera follows the car";
            EXPECT_NEAR(car_->transform().position().y, GroundAt(car_->transform().position()), 0.5f)
                << "the car stands on the ground";
            // Notes the health of the creatures alive now; a later drop below it shows that one
            // was hurt.
            for (const Quarn::Ai::QAIBase* ai : Creatures()) health_.emplace_back(ai, ai->CurHealth);
            lastCar_ = car_->transform().position();
            step = Step::Driving;
            return true;
        case Step::Driving: {
            // Toward the nearest creature, steering with the move stick as the creatures move.
            const Vector3 at = car_->transform().position();
            // Adds up the straight pieces between looks, so it is the length of the way driven and
            // not the distance from the start.
            driven_ += Vector3::Distance(at, lastCar_);
            lastCar_ = at;
            const Quarn::Ai::QAIBase* nearest = nullptr;
            float best = 1e9f;
            // A creature that came later gets its health noted when it is first seen, and harm
            // done to it before that does not count.
            for (const Quarn::Ai::QAIBase* ai : Creatures()) {
                if (std::none_of(health_.begin(), health_.end(), [&](const auto& h) { return h.first == ai; }))
                    health_.emplace_back(ai, ai->CurHealth);
                const float d = Vector3::Distance(ai->transform().position(), at);
                if (d < best) best = d, nearest = ai;
            }
            closest_ = std::min(closest_, best);
            // Goes through the noted creatures and not through Creatures(), which leaves out the
            // dead: a creature killed outright counts as hurt too.
            for (const auto& [ai, health] : health_)
                if (ai->CurHealth < health) hurt_ = true;
            // All three may come at different looks: more than 20 m driven in sum, some creature
            // once nearer than 4 m, and one hurt.
            if (driven_ > 20 && closest_ < 4 && hurt_) {
                // Lets go of the stick and waits 45 frames, so the exit button is not tapped while
                // the car is still being steered.
                Release();
                step = Step::Leaving;
                Wait(45);
                Note("drove " + std::to_string(driven_) + " m, " + std::to_string(closest_) + " m from a creature");
                return true;
            }
            // With no creature about, the car simply drives along the x axis.
            Vector3 toward = nearest ? nearest->transform().position() - at : Vector3{1, 0, 0};
            // Once close, on through them and round again.
            if (best < 3) toward = car_->transform().forward();
            Steer(toward);
            // The stick stays held between looks; its direction is set anew every ten frames.
            Wait(10);
            return true;
        }
        case Step::Leaving:
            EXPECT_TRUE(hurt_) << "the car's gun hit a creature";
            // Noted before the tap, while the person is still inside. A car without an exit point
            // counts from its own position.
            exitAt_ = car_->ExitPointer.Get() ? car_->ExitPointer.Get()->position() : car_->transform().position();
            Tap("WorldUi/VehiclePanel/ExitButton");
            step = Step::OnFoot;
            Wait(10);
            return true;
        case Step::OnFoot: {
            // Getting out gives the game its first Player back; the steps that follow need the
            // person on foot.
            if (GameManager::Instance->Player.Get() != character_) return Fail("the exit button did not get out");
            EXPECT_TRUE(character_->activeSelf());
            EXPECT_LT(Flat(character_->transform().position() - exitAt_), 1.5f) << "out at the car's exit point";
            EXPECT_NEAR(character_->transform().position().y, GroundAt(character_->transform().position()), 0.3f);
            EXPECT_EQ(camera->Target.Get(), character_);
            step = Step::Dead;
            return true;
        }
        case Step::Dead:
            // The creatures come for the player on foot, who stands with the gun lowered until overwhelmed
            // (a player who keeps firing may well hold out to the rescue).
            if (auto* shooter = character_->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true);
                shooter && shooter->enabled())
                shooter->SetEnabled(false);
            // Looks again every 30 frames until the creatures have done it, within the step's
            // deadline.
            if (!vitals_->isDead) {
                Wait(30);
                return true;
            }
            // The first look after the death notes its time and then gives the revival screen 150
            // frames to come up.
            if (!deathSeen_) {
                deathSeen_ = true;
                Note("died at " + std::to_string(Time::GameTime()) + " s");
                Wait(150);
                return true;
            }
            EXPECT_TRUE(Ui("ReviveUi").activeSelf()) << "the revival button comes up";
            Tap("ReviveUi/ReviveButton");
            step = Step::AdvertForARevival;
            Wait(20);
            return true;
        case Step::AdvertForARevival: {
            if (!advertSeen_) {
                advertSeen_ = true;
                EXPECT_TRUE(Ui("AdOverlay/Panel").activeInHierarchy()) << "the revival's advert plays";
                EXPECT_GT(AdvertShare(Picture()), 0.6);
                return true;
            }
            // The life comes back after the advert, so this polls on each frame until it has.
            if (vitals_->isDead) return true;
            EXPECT_FLOAT_EQ(vitals_->CurHealth, vitals_->MaxHealth) << "back at full health";
            EXPECT_FALSE(Ui("ReviveUi").activeSelf());
            // Two by now: the car's advert and this one.
            EXPECT_EQ(Quarn::Manager::RewardManager::Instance->advertsRewarded, 2);
            revivedAt_ = character_->transform().position();
            // Undoes what the step before did to the gun, so that the person can defend themselves
            // again.
            if (auto* shooter = character_->GetComponentInChildren<Quarn::Controller::TDCharacterShooter>(true))
                shooter->SetEnabled(true);
            // The stick is pressed now and stays held through the long wait below.
            Steer({0, 0, -1});
            step = Step::PlayingOn;
            Wait(240); // the crowd that struck the player down still stands about it, shoving
            return true;
        }
        case Step::PlayingOn: {
            // The finger is lifted before the story ends.
            Release();
            EXPECT_FALSE(vitals_->isDead) << "playing on";
            EXPECT_GT(Vector3::Distance(character_->transform().position(), revivedAt_), 1.5f) << "walking again";
            step = Step::Done;
            return true;
        }
        case Step::Done:
            return false;
        }
        return false;
    }

    // Records the failure with the journal so far and returns false, which ends the game by way of
    // Look and Frame.
    bool Fail(const std::string& why) {
        ADD_FAILURE() << "at \"" << kStepNames[static_cast<int>(step)] << "\", frame " << frame_ << ": " << why
                      << "\n" << journal;
        return false;
    }
    void Note(const std::string& what) { journal += "  frame " + std::to_string(frame_) + ": " + what + "\n"; }
    // Puts off the next look, counted from this frame; it gives the step no extra time.
    void Wait(int frames) { nextLook_ = frame_ + frames; }

    // Splits off the root's name and searches the rest below it: "WorldUi/JumpButton" looks for
    // "JumpButton" under the root "WorldUi". It throws if no root leads to the object, so callers
    // need no null check.
    GameObject& Ui(const std::string& path) {
        const size_t slash = path.find('/');
        for (Transform* root : scene_->Roots()) {
            if (root->gameObject().name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return root->gameObject();
            if (Transform* t = root->Find(path.substr(slash + 1))) return t->gameObject();
        }
        throw std::runtime_error("no UI object " + path);
    }
    // Takes the path of the button and adds the name of its text child.
    std::string Caption(const std::string& button) { return Ui(button + "/Caption").GetComponent<Text>()->text(); }
    float GroundAt(Vector3 p) const {
        return GameManager::Instance->CurTerrain->GetComponent<Terrain>()->SampleHeight(p);
    }
    // The first vehicle found with this name, or null while there is none.
    Quarn::Vehicle::DrivableVehicle* Vehicle(const char* name) {
        for (auto* v : scene_->FindObjectsOfType<Quarn::Vehicle::DrivableVehicle>(false))
            if (v->gameObject().name() == name) return v;
        return nullptr;
    }
    // Enemies with health left. The list is a fresh copy, so the callers can walk it while keeping
    // notes of their own.
    std::vector<const Quarn::Ai::QAIBase*> Creatures() {
        std::vector<const Quarn::Ai::QAIBase*> found;
        for (const auto* ai : scene_->FindObjectsOfType<Quarn::Ai::QAIBase>(false))
            if (ai->CurFactions == Quarn::Factions::Factions::Enemy && ai->CurHealth > 0) found.push_back(ai);
        return found;
    }
    Texture2D Picture() {
        Texture2D picture;
        holdout::window::GlRenderer::ReadPixels(0, Screen::width(), Screen::height(), picture);
        return picture;
    }

    // Touches go in as a person's would: on the frames after this one, at the place the button is drawn.
    std::string At(Vector2 pixels) const {
        // A script line takes places as fractions from 0 to 1, so pixels are divided by the
        // screen's size: 160, 270 of 640 by 360 is "0.25 0.75".
        const Vector2 screen = Input::screenSize();
        std::ostringstream at;
        at << std::clamp(pixels.x / screen.x, 0.0f, 1.0f) << ' ' << std::clamp(pixels.y / screen.y, 0.0f, 1.0f);
        return at.str();
    }
    void Touch(const std::string& lines) { script_->Add(ScriptedInput::Parse(lines, "story")); }
    // Uses finger 5, apart from finger 1 on the move stick, so that a tap cannot be mixed up with
    // a held stick.
    void Tap(const std::string& path) {
        GameObject& button = Ui(path);
        const Vector2 pixels = button.GetComponent<RectTransform>()->position();
        // Nothing lies over the button where the finger goes.
        const GameObject* top = EventSystem::Of(*scene_).TopHit(pixels);
        // A hit on a part of the button counts as the button: the walk goes up from the topmost
        // object until it meets the button or runs out of parents.
        const Transform* t = top ? &top->transform() : nullptr;
        while (t && t != &button.transform()) t = t->parent();
        EXPECT_TRUE(t) << path << " is covered by " << (top ? top->name() : std::string("nothing that takes touches"));
        const std::string at = At(pixels);
        Touch(std::to_string(frame_ + 1) + " down 5 " + at + "\n" + std::to_string(frame_ + 2) + " up 5 " + at + "\n");
    }
    // Holds the move stick over toward a direction on the ground, as seen through the camera.
    void Steer(Vector3 toward) {
        RectTransform& stick = *Ui("HUD/InputUi/MoveInput").GetComponent<RectTransform>();
        const auto corners = stick.GetWorldCorners();
        // 0.4 of the stick's width from its middle, so the finger stays within its area: 40 pixels
        // on a stick 100 wide.
        const float reach = 0.4f * (corners[2].x - corners[0].x);
        const Transform& view = Camera::Main()->transform();
        Vector3 forward = view.forward(), right = view.right();
        // A camera that looks down has a part of its direction pointing into the ground. Height is
        // dropped before normalizing, so that up on the stick means away from the viewer over the
        // ground.
        forward.y = right.y = toward.y = 0;
        // The direction's shares along the camera's right and forward become the stick's x and y.
        // With the camera facing along z, a wish to go along x gives 1, 0: the stick pushed to the
        // right.
        const Vector2 push = Vector2{Vector3::Dot(toward.Normalized(), right.Normalized()),
                                     Vector3::Dot(toward.Normalized(), forward.Normalized())}
                                 .Normalized();
        const std::string centre = At(stick.position());
        const std::string held = At(stick.position() + push * reach);
        // The finger goes down once, in the middle of the stick. Later calls only move it, as a
        // second press without a lift would not be one continued touch.
        if (!steering_) Touch(std::to_string(frame_ + 1) + " down 1 " + centre + "\n");
        Touch(std::to_string(frame_ + 2) + " move 1 " + held + "\n");
        steering_ = true;
    }
    // Does nothing when the stick is not held, so an up without a down is not sent.
    void Release() {
        if (!steering_) return;
        Touch(std::to_string(frame_ + 1) + " up 1 " + At(Ui("HUD/InputUi/MoveInput").GetComponent<RectTransform>()->position()) +
              "\n");
        steering_ = false;
    }

    // The first step's time counts from frame 0.
    int64_t frame_ = 0, nextLook_ = 0, deadline_ = kStepFrames;
    Scene* scene_ = nullptr;
    ScriptedInput* script_ = nullptr;
    GameObject* character_ = nullptr;
    Quarn::Controller::QCharacterController* vitals_ = nullptr;
    Quarn::Other::Parachute* parachute_ = nullptr;
    Quarn::Vehicle::DrivableVehicle* car_ = nullptr;
    int landings_ = 0, dayLuma_ = 0, rainsBefore_ = 0, rainDraws_ = 0;
    bool rainDrawn_ = false, leftToTheGame_ = false;
    // Marks kept from one look to the next; advertSeen_ serves both adverts and steering_ says
    // whether finger 1 is down.
    bool nightSeen_ = false, advertSeen_ = false, deathSeen_ = false, steering_ = false, hurt_ = false;
    Vector3 spot_, lastCar_, exitAt_, revivedAt_;
    // closest_ starts far beyond real distances, so the first creature seen sets it.
    float driven_ = 0, closest_ = 1e9f, daySun_ = 0;
    // Creatures with the health they had when first seen.
    std::vector<std::pair<const Quarn::Ai::QAIBase*, float>> health_;
};

TEST(FirstGame, FromTheHelicopterThroughNightRainACarAndDeathToTheRevivalAndOn) {
    // Made before the game and gone after it, since locals are destroyed in reverse order.
    VirtualDisplay display;
    // A machine without Xvfb skips the test and does not fail it.
    if (display.name().empty()) GTEST_SKIP() << "no X display can be made here (Xvfb is missing or did not start)";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("HOLDOUT_INPUT_SCRIPT");
    // A directory of its own for this process, for the settings and the saved data, deleted at the
    // end.
    const fs::path dir = fs::path(::testing::TempDir()) / ("holdout_story_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Content::SetRoot(HOLDOUT_CONTENT_DIR);

    holdout::Options options;
    options.frames = 60 * 60 * 8; // a cap: the story ends the game once it is told
    options.settingsFile = (dir / "settings.json").string();
    engine::Settings settings;
    settings.windowWidth = 640;
    settings.windowHeight = 360;
    settings.frameLimit = 0;
    settings.tutorial = false;
    // Short adverts, so that the two in the story take up little of their steps' time.
    settings.adSeconds = 2;
    // Written and closed within this statement, so the game finds a complete file.
    std::ofstream(options.settingsFile) << settings.ToJson(false).dump();
    // The adverts' setup is shared by the whole process: it is made before the game runs and reset
    // afterwards, so that later tests do not inherit it.
    ads::Ads::Configure(holdout::AdConfigFrom(settings, true));

    Story story;
    const int code = holdout::RunWindowed(options, settings, nullptr,
                                          [&](int64_t frame, holdout::window::ScriptedInput& script) {
                                              return story.Frame(frame, script);
                                          });
    ads::Ads::Reset();
    Input::Reset();
    fs::remove_all(dir);
    // Printed for a success as well, so the log shows when each thing happened.
    std::printf("%s", story.journal.c_str());
    EXPECT_EQ(code, 0);
    // A game ended by the frame cap leaves the story at an earlier step, which this check shows by
    // name.
    EXPECT_EQ(story.step, Story::Step::Done) << "the story stopped at \""
                                             << Story::kStepNames[static_cast<int>(story.step)] << "\"\n"
                                             << story.journal;
}

} // namespace
