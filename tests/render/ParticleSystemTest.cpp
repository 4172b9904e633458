/*
 * Checks the particle simulation against values worked out by hand, and the reader that turns JSON
 * into settings. The fixture creates emitters with burst, gravity, drag and speed at zero, so a
 * test sees only the effects it switches on. A test changes the settings, calls Play and advances
 * the simulation; it then reads the live particles or the instances built for drawing. The
 * settings test needs no scene and checks that a bad member is reported by its path.
 */
#include "engine/assets/Json.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class Particles : public testing_support::SceneFixture {
protected:
    // An emitter with no motion of its own unless a test gives it some.
    ParticleSystem& Emitter(Vector3 at = {}) {
        GameObject& go = Create("Emitter");
        go.transform().SetPosition(at);
        ParticleSystem& ps = go.AddComponent<ParticleSystem>();
        ps.settings.burstCount = 0;
        ps.settings.gravity = 0;
        ps.settings.drag = 0;
        ps.settings.startSpeed = 0;
        // Ten seconds outlasts the runs here, so particles reach the end of their life only in
        // tests that shorten this.
        ps.settings.startLifetime = 10;
        return ps;
    }
    // Frames of the game and of the particle simulation, as the window runs them.
    void Run(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            Step(1, dt);
            SimulateParticles(scene(), dt);
        }
    }
};

TEST_F(Particles, BurstsAndRateEmitWithinTheCap) {
    ParticleSystem& ps = Emitter();
    ps.settings.duration = 1;
    ps.settings.burstCount = 10;
    ps.settings.bursts = {{0.5f, 5}};
    ps.settings.rate = 60;
    ps.Play();
    Run(1);
    EXPECT_EQ(ps.particleCount(), 11); // the start burst and one frame's rate
    Run(30);
    // After 31 frames there are 10 from the start, 31 from the rate and 5 from the burst at 0.5 s,
    // 46 in all. The margin of 1 allows for rounding in the summed frame times.
    EXPECT_NEAR(ps.particleCount(), 10 + 31 + 5, 1);
    Run(60); // the duration is over: no more births, the rest live on
    // 91 frames have passed, but births stop with the duration at frame 60, so the rate gave 60.
    EXPECT_NEAR(ps.particleCount(), 10 + 60 + 5, 1);
    // Lowering the cap below the 75 alive removes none of them; it only blocks the burst and the
    // rate of the second Play.
    ps.settings.maxParticles = 20;
    ps.Play();
    Run(1);
    EXPECT_NEAR(ps.particleCount(), 10 + 60 + 5, 1) << "a full system emits nothing";
}

TEST_F(Particles, LoopingSystemsBurstEveryCycleAndParticlesDieAtTheirLifetime) {
    ParticleSystem& ps = Emitter();
    ps.settings.looping = true;
    ps.settings.duration = 0.5f;
    ps.settings.burstCount = 4;
    ps.settings.startLifetime = 0.3f;
    ps.Play();
    Run(1);
    EXPECT_EQ(ps.particleCount(), 4);
    Run(20); // 0.35 s: the first burst is gone, the second not yet due
    EXPECT_EQ(ps.particleCount(), 0);
    // 31 frames are 0.52 s, just past the second cycle's burst at 0.5 s.
    Run(10);
    EXPECT_EQ(ps.particleCount(), 4);
    // Another 30 frames reach 1.02 s, past the burst due at 1.0 s. Finding no particles shows that
    // Stop cancels later cycles, while those already alive run out their 0.3 s.
    ps.Stop();
    Run(30);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, GravityForceAndDragMoveParticles) {
    ParticleSystem& ps = Emitter({0, 10, 0});
    ps.settings.burstCount = 1;
    ps.settings.gravity = 10;
    ps.settings.force = {2, 0, 0};
    ps.Play();
    Run(60);
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles()[0];
    // After one second the speeds are 10 down and 2 sideways, and the distances are ½ · 10 · 1² =
    // 5 and ½ · 2 · 1² = 1. The tolerances absorb the error of moving in 60 separate steps.
    EXPECT_NEAR(p.velocity.y, -10, 0.2f);
    EXPECT_NEAR(p.velocity.x, 2, 0.05f);
    EXPECT_NEAR(p.position.y, 10 - 5, 0.3f);
    EXPECT_NEAR(p.position.x, 1, 0.1f);

    ParticleSystem& slow = Emitter();
    slow.settings.burstCount = 1;
    slow.settings.startSpeed = 10;
    slow.settings.shape = ParticleShape::Point;
    slow.settings.direction = {0, 0, 1};
    slow.settings.drag = 2;
    slow.Play();
    Run(60);
    // Drag decays speed exponentially: 10 · e^(−2 · 1) is about 1.35 after one second.
    EXPECT_NEAR(slow.particles()[0].velocity.z, 10 * std::exp(-2.0f), 0.1f);
}

TEST_F(Particles, ShapesPlaceAndAimTheirParticles) {
    struct Case {
        ParticleShape shape;
        const char* name;
    } cases[] = {{ParticleShape::Point, "point"}, {ParticleShape::Sphere, "sphere"},
                 {ParticleShape::Hemisphere, "hemisphere"}, {ParticleShape::Box, "box"}, {ParticleShape::Cone, "cone"}};
    for (const Case& c : cases) {
        ParticleSystem& ps = Emitter({5, 0, 5});
        ps.settings.shape = c.shape;
        ps.settings.burstCount = 200;
        ps.settings.maxParticles = 200;
        ps.settings.radius = 2;
        ps.settings.boxSize = {4, 1, 6};
        ps.settings.angle = 30;
        ps.settings.direction = {1, 0, 0};
        ps.settings.spread = 10;
        ps.settings.startSpeed = 1;
        ps.Play();
        // A step of zero seconds releases the burst without moving it, so positions are still
        // birth places and velocities launch directions.
        SimulateParticles(scene(), 0);
        ASSERT_EQ(ps.particleCount(), 200) << c.name;
        for (const Particle& p : ps.particles()) {
            const Vector3 at = p.position - Vector3(5, 0, 5);
            const Vector3 dir = p.velocity.Normalized();
            switch (c.shape) {
            case ParticleShape::Point:
                EXPECT_LT(at.Magnitude(), 1e-4f) << c.name;
                EXPECT_GT(dir.x, std::cos(10.5f * kDeg2Rad)) << c.name;
                break;
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere:
                EXPECT_LE(at.Magnitude(), 2.001f) << c.name;
                if (c.shape == ParticleShape::Hemisphere) {
                    EXPECT_GE(dir.y, -1e-4f) << c.name;
                }
                break;
            case ParticleShape::Box:
                EXPECT_LE(std::fabs(at.x), 2.001f);
                EXPECT_LE(std::fabs(at.y), 0.501f);
                EXPECT_LE(std::fabs(at.z), 3.001f);
                break;
            case ParticleShape::Cone:
                EXPECT_LE(std::hypot(at.x, at.z), 2.001f);
                // The cone opens upward although direction is +X; its particles stay within 30
                // degrees of +Y.
                EXPECT_GT(dir.y, std::cos(30.5f * kDeg2Rad));
                break;
            }
        }
        Destroy(ps.gameObject());
        Step();
    }
}

TEST_F(Particles, WorldParticlesStayBehindLocalOnesMoveWithTheEmitterAndFollowTracksATarget) {
    ParticleSystem& world = Emitter();
    world.settings.burstCount = 1;
    world.settings.shape = ParticleShape::Point;
    ParticleSystem& local = Emitter();
    local.settings.burstCount = 1;
    local.settings.shape = ParticleShape::Point;
    local.settings.space = ParticleSpace::Local;
    world.Play();
    local.Play();
    Run(1);
    world.transform().SetPosition({10, 0, 0});
    local.transform().SetPosition({10, 0, 0});
    std::vector<ParticleInstance> drawn;
    // No simulation runs after the move, so the difference arises when drawing: a local particle
    // follows the emitter's present position, a world one keeps its birth place. Instances are
    // appended, hence world first and local second.
    world.AppendInstances(drawn);
    local.AppendInstances(drawn);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0].position[0], 0, 1e-4f);
    EXPECT_NEAR(drawn[1].position[0], 10, 1e-4f);

    GameObject& player = Create("Player");
    player.transform().SetPosition({-30, 0, 7});
    // The emitter's own place is far off, so particles around (-30, 12, 7) can only come from the
    // player's position plus followOffset.
    ParticleSystem& rain = Emitter({100, 100, 100});
    rain.follow = &player.transform();
    rain.followOffset = {0, 12, 0};
    rain.settings.shape = ParticleShape::Box;
    rain.settings.boxSize = {20, 0, 20};
    rain.settings.rate = 600;
    rain.settings.looping = true;
    rain.Play();
    Run(10);
    ASSERT_GT(rain.particleCount(), 50);
    for (const Particle& p : rain.particles()) {
        EXPECT_NEAR(p.position.y, 12, 1e-3f);
        EXPECT_LE(std::fabs(p.position.x + 30), 10.001f);
        EXPECT_LE(std::fabs(p.position.z - 7), 10.001f);
    }
}

TEST_F(Particles, InstancesCarrySizeAndColourOverLifeAndStretchAlongMotion) {
    ParticleSystem& ps = Emitter();
    ps.settings.burstCount = 1;
    ps.settings.startSize = 2;
    ps.settings.startLifetime = 1;
    ps.settings.startColor = Color(1, 0.5f, 0, 1);
    ps.settings.sizeOverLife = {{0, 1}, {1, 0}};
    ps.settings.colorOverLife = {{0, Color::White()}, {1, Color(1, 1, 1, 0)}};
    ps.settings.shape = ParticleShape::Point;
    ps.settings.direction = {0, -1, 0};
    ps.settings.startSpeed = 8;
    ps.settings.stretch = 0.1f;
    ps.Play();
    Run(1);
    SimulateParticles(scene(), 0.5f); // born at the end of the last step: half its life now
    std::vector<ParticleInstance> drawn;
    ps.AppendInstances(drawn);
    ASSERT_EQ(drawn.size(), 1u);
    // Half way through life both curves have fallen to 0.5, so size is 2 × 0.5 = 1 and alpha 1 ×
    // 0.5.
    EXPECT_NEAR(drawn[0].size, 1, 0.02f);
    EXPECT_NEAR(drawn[0].color[0], 1, 1e-3f);
    EXPECT_NEAR(drawn[0].color[1], 0.5f, 1e-3f);
    EXPECT_NEAR(drawn[0].color[3], 0.5f, 0.02f);
    EXPECT_NEAR(drawn[0].axis[1], -1, 1e-4f);
    // Stretching adds speed × stretch to the size: 1 + 8 × 0.1 = 1.8.
    EXPECT_NEAR(drawn[0].length, 1 + 8 * 0.1f, 0.03f);
}

TEST_F(Particles, TheLookNeverDrawsFromTheGamesRandomSource) {
    Random::Seed(42);
    const float expected[3] = {Random::Value(), Random::Value(), Random::Value()};
    Random::Seed(42);
    ParticleSystem& ps = Emitter();
    ps.settings.burstCount = 100;
    ps.settings.startSpeed = FloatRange(1, 5);
    ps.Play();
    Run(5);
    // A single draw by the particles, for a random speed or place, would shift the sequence and
    // break the match with the three values taken first.
    for (float e : expected) EXPECT_EQ(Random::Value(), e);
}

TEST_F(Particles, DisablingDropsTheParticles) {
    ParticleSystem& ps = Emitter();
    ps.settings.burstCount = 10;
    ps.Play();
    Run(1);
    ps.gameObject().SetActive(false);
    // Read without another frame, so the particles must go at the moment of disabling.
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSettingsContent, ReadsEveryMemberAndNamesTheBadOne) {
    const JsonNode good = ParseJson(R"({ "duration": 2, "looping": true, "lifetime": [0.5, 1], "speed": 4,
        "size": [0.1, 0.2], "color": "#80808080", "burst": 3, "bursts": [[1, 7]], "rate": 50, "maxParticles": 300,
        "shape": "box", "box": [10, 0, 10], "direction": [0, -1, 0], "spread": 5, "gravity": 9.8,
        "force": [1, 0, 0], "drag": 0.5, "sizeOverLife": [[0, 1], [1, 2]], "colorOverLife": [[0, "#ffffff"],
        [1, "#ffffff00"]], "space": "local", "stretch": 0.05 })",
                                   "rain.json");
    const ParticleSettings s = ReadParticleSettings(good);
    EXPECT_FLOAT_EQ(s.startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(s.startLifetime.max, 1);
    EXPECT_EQ(s.shape, ParticleShape::Box);
    EXPECT_EQ(s.space, ParticleSpace::Local);
    ASSERT_EQ(s.bursts.size(), 1u);
    EXPECT_EQ(s.bursts[0].count, 7);
    EXPECT_FLOAT_EQ(s.sizeOverLife.back().value, 2);

    // The path points at the narrowest culprit: in the lifetime [2, 1] it is the second number,
    // which is below the first, while a list of three condemns the whole member. A burst at 2 s
    // fails against a duration of 1, and the times of a curve may not go backwards.
    struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({ "shape": "torus" })", "$.shape"},
        {R"({ "lifetime": [2, 1] })", "$.lifetime[1]"},
        {R"({ "lifetime": [1, 2, 3] })", "$.lifetime"},
        {R"({ "size": 0 })", "$.size"},
        {R"({ "direction": [0, 0, 0] })", "$.direction"},
        {R"({ "duration": 1, "bursts": [[2, 5]] })", "$.bursts[0][0]"},
        {R"({ "sizeOverLife": [[0.5, 1], [0.2, 1]] })", "$.sizeOverLife[1][0]"},
        {R"({ "colorOverLife": [] })", "$.colorOverLife"},
        {R"({ "space": "screen" })", "$.space"},
        {R"({ "maxParticles": 0 })", "$.maxParticles"},
        {R"({ "rate": -1 })", "$.rate"},
    };
    for (const Case& c : cases) {
        try {
            ReadParticleSettings(ParseJson(c.json, "fx.json"));
            ADD_FAILURE() << c.json << " loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "fx.json");
            EXPECT_EQ(e.path(), c.path) << c.json << ": " << e.problem();
        }
    }
}

} // namespace
