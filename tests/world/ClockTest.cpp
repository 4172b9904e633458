/*
 * Checks the game clock and the weathers it draws, with a manager set to a day of one real minute.
 * The manager works on one frame in five, so the tests step in fives to get a single working
 * frame, and they wait for an idle frame so that a new manager does not draw as it starts.
 * Random::Script fixes the draws, first the pick and then the duration, and CurrentWeather, the
 * effect object and weathersSeen show the result. A table has to be filled before its manager's
 * first frame, which sums the percentages and makes the effects.
 */
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/TimeWeatherManager/TimeWeatherManager.h"
#include "tests/support/SceneFixture.h"

using namespace engine;
using Quarn::TimeWeatherManager::TimeSlot;
using Quarn::TimeWeatherManager::TimeWeatherManager;
using Quarn::TimeWeatherManager::Weather;

namespace {

class Clock : public testing_support::SceneFixture {
protected:
    Clock() {
        sun = &Create("Sun").AddComponent<Light>();
        player = &Create("Player");
        manager = &Create("TimeWeatherManager").AddComponent<TimeWeatherManager>();
        manager->_light = sun;
        manager->Play = player;
        manager->DayRealTimeMinute = 1;
        manager->OPneShowTimeText = true;
        // Both curves run straight from hour 0 to hour 24, so the sun's intensity reads as the
        // hour itself and the ambient one as a tenth of it: 12 and 1.2 at noon.
        manager->DirectionIntensityCurve = Curve::Linear(0, 0, 24, 24);
        manager->ambientIntensityCurve = Curve::Linear(0, 0, 24, 2.4f);
        for (auto** label : {&day, &hour, &minute, &second}) *label = &Create("Label").AddComponent<Text>();
        manager->day = day;
        manager->hour = hour;
        manager->min = minute;
        manager->sen = second;
        scene().Templates().Add("Rain", [](Scene& s) -> GameObject& {
            GameObject& go = s.CreateObject("RainFx");
            go.AddComponent<ParticleSystem>();
            return go;
        });
    }
    // Steps until the next frame is not one of the clock's working frames, so that a manager created now
    // starts without drawing a weather.
    void StepToAnIdleFrame() {
        while ((Time::FrameCount() + 1) % 5 == 0) Step();
    }
    // Sets the clock ahead of an idle frame, so no weather is drawn yet when this returns. Call it
    // after filling weathers, not before.
    void StartAt(float hours, float minutes = 0) {
        StepToAnIdleFrame();
        manager->CurTime1 = {0, hours, minutes, 0};
        Step();
    }
    // One working frame's worth of game seconds at 60 frames a second, a day of one real minute.
    static constexpr float kSecondsPerWorkingFrame = 1.0f / 60.0f * 86400 / 60;
    // Both duration numbers are the same, so the length does not vary with the draw. Tests that
    // need another length overwrite the pair.
    Weather Entry(int percentage, bool open = true, bool base = false) {
        Weather w;
        w.WeatherName = std::to_string(entries++);
        w.WeatherName.insert(0, 1, 'w');
        w.WeatherPercentage = percentage;
        w.OpenWeather = open;
        w.BaseWeather = base;
        w.WeatherDuration = {600, 600};
        return w;
    }

    int entries = 0; // names w0, w1, ... in the order made
    Light* sun = nullptr;
    GameObject* player = nullptr;
    TimeWeatherManager* manager = nullptr;
    Text *day = nullptr, *hour = nullptr, *minute = nullptr, *second = nullptr;
};

// One day, two hours, three minutes and four seconds come to 93784 seconds.
TEST_F(Clock, LengthOfAClockValueInSeconds) {
    EXPECT_FLOAT_EQ(TimeWeatherManager::ReverseTime({1, 2, 3, 4}), 86400 + 7200 + 180 + 4);
}

struct SlotCase {
    float hour, minute;
    TimeSlot slot;
};

// Each edge is tried from both sides. The slot follows CurTime2 as soon as UpdateAmbientSound
// runs, so no frame is stepped.
TEST_F(Clock, DayRunsFromSixToTheEndOfEighteen) {
    for (const SlotCase c : {SlotCase{18, 59, TimeSlot::day}, SlotCase{19, 0, TimeSlot::night},
                             SlotCase{6, 0, TimeSlot::day}, SlotCase{5, 59, TimeSlot::night}}) {
        manager->CurTime2 = {0, c.hour, c.minute, 0};
        manager->UpdateAmbientSound();
        EXPECT_EQ(manager->_timeSlot, c.slot) << c.hour << ":" << c.minute;
    }
}

TEST_F(Clock, SunTurnsWithTheHourAndTheCurvesSetTheLight) {
    struct Case {
        float hour, minute, angle;
    };
    // The angle grows by 15 degrees an hour and passes 0 at 7:00, so 12:30 gives 12.5 * 15 - 105 =
    // 82.5. The intensity uses the whole hour only, which is why 12:30 still expects 12.
    for (const Case c : {Case{6, 0, -15}, Case{12, 0, 75}, Case{12, 30, 82.5f}}) {
        manager->CurTime1 = {0, c.hour, c.minute, 0};
        manager->SetTime();
        // The clock steps less than a minute between working frames, so the minute read is the start's.
        Step(5);
        EXPECT_FLOAT_EQ(manager->SunAngle(), c.angle) << c.hour << ":" << c.minute;
        EXPECT_FLOAT_EQ(sun->intensity, c.hour) << "the direction curve at the whole hour";
        EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), c.hour / 10);
        // A positive angle tips the light downwards: 75 degrees gives about -0.97, while the -15
        // of six o'clock points it slightly up.
        EXPECT_NEAR(sun->transform().forward().y, -std::sin(c.angle * kDeg2Rad), 1e-4f);
    }
}

// One frame on this scale is 1/60 * 86400 / 60 = 24 game seconds. Idle frames add nothing, so
// twenty frames move the clock by 96 seconds and not by 480.
TEST_F(Clock, WorksOnOneFrameInFiveWithOneFramesTime) {
    StartAt(10);
    Step(4);
    const float start = manager->CurrentSecond();
    // Twenty frames hold four working frames, each adding one frame's time on the day's scale.
    Step(20);
    EXPECT_NEAR(manager->CurrentSecond() - start, 4 * kSecondsPerWorkingFrame, 0.01f);
    EXPECT_EQ(hour->text(), "10");
    EXPECT_EQ(day->text(), "0");
}

// The word put in beforehand is one the clock does not write, so it shows whether the label was
// touched. Once the flag is on, five frames hold the one working frame that fills in the hour.
TEST_F(Clock, LabelsStayUntouchedWithTheClockTextOff) {
    hour->SetText("scene");
    manager->OPneShowTimeText = false;
    StartAt(10);
    Step(20);
    EXPECT_EQ(hour->text(), "scene");
    manager->OPneShowTimeText = true;
    Step(5);
    EXPECT_EQ(hour->text(), "10");
}

// The pick walks the table comparing each entry's draw with the previous entry's own weight, so
// later entries win most draws.
struct PickCase {
    std::vector<int> percentages;
    int draw;
    int picked; // -1: none
};

// Draw 31 of 50/30/20 lies within the first entry's 50 but is also above the second entry's 30, so
// the third takes it. Draw 11 of 10/60/30 is above the first entry's 10 but not the second's 60,
// so the second keeps it.
TEST_F(Clock, WeatherPickFollowsTheTable) {
    const std::vector<PickCase> cases = {
        {{50, 30, 20}, 1, 0},   {{50, 30, 20}, 30, 0},  {{50, 30, 20}, 31, 2},
        {{50, 30, 20}, 50, 2},  {{50, 30, 20}, 80, 2},  {{50, 30, 20}, 99, 2},
        {{10, 60, 30}, 65, 2},  {{10, 60, 30}, 5, 0},   {{10, 60, 30}, 11, 1},
    };
    for (const PickCase& c : cases) {
        StepToAnIdleFrame();
        TimeWeatherManager& m = Create("Manager").AddComponent<TimeWeatherManager>();
        m.DayRealTimeMinute = 1;
        for (int p : c.percentages) {
            Weather w;
            w.WeatherName = std::to_string(p);
            w.WeatherPercentage = p;
            w.WeatherDuration = {100, 100};
            m.weathers.push_back(w);
        }
        Step(); // starts: the percentages are summed
        // Switched off so that no later frame uses up the scripted draws; only the direct call
        // below does.
        m.SetEnabled(false);
        Random::Script({static_cast<double>(c.draw), 0.5});
        m.GenerateWeather();
        const Weather* picked = m.CurrentWeather();
        // CurrentWeather points into the manager's own vector, so its distance from the start is
        // the entry's index. That holds only while the vector is not resized after the pick.
        const int index = picked ? static_cast<int>(picked - m.weathers.data()) : -1;
        EXPECT_EQ(index, c.picked) << "draw " << c.draw << " of " << c.percentages[0] << "/" << c.percentages[1];
        // A scripted value left over would otherwise feed the next case.
        Random::ClearScript();
    }
}

// Draw 65 fits the second entry and, being above its weight of 60, the third as well. In the first
// manager the second entry is a base weather and stops the walk with nothing picked; in the other
// the third is closed, so the second stays picked.
TEST_F(Clock, BaseWeatherEndsThePickAndClosedOnesAreSkipped) {
    manager->weathers = {Entry(10), Entry(60, true, true), Entry(30)};
    StartAt(10);
    manager->SetEnabled(false);
    Random::Script({65});
    manager->GenerateWeather();
    EXPECT_EQ(manager->CurrentWeather(), nullptr) << "the base weather matched first and ended the walk";

    StepToAnIdleFrame();
    TimeWeatherManager& closed = Create("Closed").AddComponent<TimeWeatherManager>();
    closed.weathers = {Entry(10), Entry(60), Entry(30, false)};
    Step();
    closed.SetEnabled(false);
    Random::Script({65});
    closed.GenerateWeather();
    ASSERT_NE(closed.CurrentWeather(), nullptr);
    EXPECT_EQ(closed.CurrentWeather()->WeatherPercentage, 60);
}

TEST_F(Clock, AWeatherFollowsThePlayerWithItsEffectAndStopsAfterItsTime) {
    Weather rain = Entry(100);
    rain.WeatherVFXPrefab = scene().Templates().Find("Rain");
    rain.PositionOffest = {0, 10, 0};
    rain.WeatherDuration = {300, 300};
    manager->weathers = {rain};
    StartAt(10);
    ParticleSystem* effect = manager->weathers[0].WeatherVFXInstance.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->gameObject().activeSelf()) << "made and put away when the manager starts";

    Random::Script({1, 300});
    Step(5);
    ASSERT_EQ(manager->CurrentWeather(), &manager->weathers[0]);
    EXPECT_TRUE(effect->gameObject().activeSelf());
    player->transform().SetPosition({20, 0, -5});
    Step(5);
    EXPECT_EQ(effect->transform().position(), (Vector3{20, 10, -5}));
    EXPECT_EQ(manager->weathersSeen["w0"], 1);

    // 300 game seconds at 24 game seconds a working frame: over within 14 working frames.
    Random::Script({1, 300});
    // 300 / 24 is 12.5, so the weather ends on its thirteenth working frame. The loop stops on the
    // first frame without a weather, before a later working frame can draw again.
    for (int i = 0; i < 14 * 5 && manager->CurrentWeather(); ++i) Step();
    EXPECT_EQ(manager->CurrentWeather(), nullptr);
    EXPECT_FALSE(effect->gameObject().activeSelf());
}

TEST_F(Clock, AWeatherPickedAtOnceAfterTheLastEndsOnThatFrameUntilAFrameWithoutWeather) {
    // The first entry is closed: a draw up to 50 picks nothing, above 50 picks the second.
    manager->weathers = {Entry(50, false), Entry(50)};
    manager->weathers[1].WeatherDuration = {100, 100};
    StartAt(10);
    Random::Script({60, 100});
    Step(5);
    ASSERT_EQ(manager->CurrentWeather(), &manager->weathers[1]);
    // 100 game seconds take five working frames, about 25 frames, which is half of this limit.
    for (int i = 0; i < 50 && manager->CurrentWeather(); ++i) Step();
    ASSERT_EQ(manager->CurrentWeather(), nullptr);
    EXPECT_EQ(manager->weathersSeen["w1"], 1);
    // The next working frame picks again, but the start flags are still spent: it ends at once.
    Random::Script({60, 100});
    Step(5);
    EXPECT_EQ(manager->CurrentWeather(), nullptr);
    EXPECT_EQ(manager->weathersSeen["w1"], 1);
    // A working frame without a pick re-arms the flags; then a weather starts properly.
    Random::Script({1});
    Step(5);
    Random::Script({60, 100});
    Step(5);
    EXPECT_EQ(manager->CurrentWeather(), &manager->weathers[1]);
    EXPECT_EQ(manager->weathersSeen["w1"], 2);
}

// The place in the table decides: a base weather in front can be picked, while one further down
// ends the walk. Without a prefab no effect instance is made, and the weather has to run on a null
// one.
TEST_F(Clock, AWeatherWithoutAnEffectShowsNothingAndStillRuns) {
    manager->weathers = {Entry(100, true, true)};
    StartAt(10);
    Random::Script({1, 100});
    Step(5);
    ASSERT_NE(manager->CurrentWeather(), nullptr) << "the first entry is picked even when it is the clear one";
    EXPECT_EQ(manager->weathers[0].WeatherVFXInstance.Get(), nullptr);
}

} // namespace
