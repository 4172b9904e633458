// The crowd's step takes shortcuts: agents keep apart by neighbour lists made again only when someone
// has moved far enough, and steer on a shared map by what they read for the cell they stand in.
// Recomputing everything each step must move every agent exactly the same.
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Crowd {
    Scene& scene;
    std::vector<NavAgent*> agents; // in the order made; null once destroyed
    NavObstacleId obstacle = 0;
    NavAgent& Spawn(Vector3 at, float radius) {
        GameObject& go = scene.CreateObject("agent");
        go.transform().SetPosition(at);
        NavAgent& agent = go.AddComponent<NavAgent>();
        agent.SetRadius(radius);
        agents.push_back(&agent);
        return agent;
    }
    void ChaseAll(Vector3 target) {
        for (NavAgent* a : agents)
            if (a && a->gameObject().activeSelf()) a->SetDestination(target);
    }
};

struct CrowdCase {
    const char* name;
    int frames;
    std::function<void(Crowd&, std::mt19937&)> setUp;
    // Before each frame; returns the frame's time step.
    std::function<float(Crowd&, int frame, std::mt19937&)> act;
};

// A 60 × 60 m field with a wall across x = 0 from z = -8 to 8 and a low platform to climb on.
NavBuildInput Field() {
    NavBuildInput in;
    in.areaMin = {-30, -30};
    in.areaMax = {30, 30};
    in.boxes.push_back({{0, 1, 0}, {0.5f, 2.0f, 8.0f}, Quaternion::Identity()});
    in.boxes.push_back({{-12, 0.15f, 12}, {3.0f, 0.15f, 3.0f}, Quaternion::Identity()});
    return in;
}

constexpr float kRadii[] = {0.3f, 0.35f, 0.35f, 0.45f, 0.9f};

float RandomRadius(std::mt19937& rng) {
    return kRadii[std::uniform_int_distribution<int>(0, 4)(rng)];
}

Vector3 RandomPoint(std::mt19937& rng, float half) {
    std::uniform_real_distribution<float> u(-half, half);
    return {u(rng), 0, u(rng)};
}

// Every agent's position and velocity after each frame, bit for bit, with the frame and agent named.
std::vector<std::string> Play(const CrowdCase& c, bool recompute) {
    Time::Reset();
    Random::Seed(1);
    Layers::ResetToDefaults();
    std::vector<std::string> trace;
    Scene scene("Separation");
    NavWorld& world = scene.Service<NavWorld>();
    world.recomputeEachStep = recompute;
    world.Build(Field());
    Crowd crowd{scene, {}};
    std::mt19937 rng(7);
    c.setUp(crowd, rng);
    for (int frame = 0; frame < c.frames; ++frame) {
        const float dt = c.act(crowd, frame, rng);
        scene.Step(dt);
        for (size_t i = 0; i < crowd.agents.size(); ++i) {
            const NavAgent* a = crowd.agents[i];
            if (!a) continue;
            const Vector3 p = a->transform().position(), v = a->velocity();
            std::ostringstream line;
            line << "frame " << frame << " agent " << i << ": " << std::hex << std::bit_cast<uint32_t>(p.x)
                 << ' ' << std::bit_cast<uint32_t>(p.y) << ' ' << std::bit_cast<uint32_t>(p.z) << ' '
                 << std::bit_cast<uint32_t>(v.x) << ' ' << std::bit_cast<uint32_t>(v.z);
            trace.push_back(line.str());
        }
    }
    return trace;
}

const CrowdCase kCases[] = {
    {"HordeOfMixedSizesClosesOnOnePoint", 900,
     [](Crowd& c, std::mt19937& rng) {
         for (int i = 0; i < 90; ++i)
             c.Spawn({-20.0f + static_cast<float>(i % 9), 0, -12.0f + static_cast<float>(i / 9) * 1.5f},
                     RandomRadius(rng));
     },
     [](Crowd& c, int frame, std::mt19937& rng) {
         c.ChaseAll({10, 0, 0});
         // Now and then one of the last few heads a little aside, or is put down walking beside the first
         // agent, standing still: the first looks at it before it moves.
         NavAgent& last = *c.agents[c.agents.size() - 1 - static_cast<size_t>(frame / 30) % 8];
         if (frame % 30 == 15) last.SetDestination({10, 0, 4});
         if (frame % 45 == 5) last.Warp(c.agents[0]->transform().position() + RandomPoint(rng, 0.4f));
         return 1.0f / 60.0f;
     }},
    {"SmallGroupsCrossOnTheirOwnPaths", 700,
     [](Crowd& c, std::mt19937& rng) {
         for (int g = 0; g < 8; ++g)
             for (int i = 0; i < 5; ++i) {
                 NavAgent& a =
                     c.Spawn({-18.0f + static_cast<float>(g) * 4.5f, 0, -15.0f + static_cast<float>(i)},
                             RandomRadius(rng));
                 a.SetDestination({16.0f - static_cast<float>(g) * 4.5f, 0, 15.0f - static_cast<float>(i)});
             }
     },
     [](Crowd&, int, std::mt19937&) { return 1.0f / 60.0f; }},
    {"LongFramesWarpsAndNewSizes", 700,
     [](Crowd& c, std::mt19937& rng) {
         for (int i = 0; i < 60; ++i)
             c.Spawn(RandomPoint(rng, 20), RandomRadius(rng));
     },
     [](Crowd& c, int frame, std::mt19937& rng) {
         const Vector3 target{std::sin(static_cast<float>(frame) * 0.01f) * 15.0f, 0, 12};
         c.ChaseAll(target);
         if (frame % 40 == 20) {
             // From the end of the list: most of those near it look at it before it moves.
             NavAgent& a = *c.agents[c.agents.size() - 1 - static_cast<size_t>(frame / 40) % c.agents.size()];
             a.Warp(target + RandomPoint(rng, 2));
         }
         if (frame % 55 == 10)
             c.agents[static_cast<size_t>(frame) % c.agents.size()]->SetRadius(RandomRadius(rng));
         // Some frames are long: agents stride half a metre at a time.
         return frame % 7 == 3 ? 0.25f : 1.0f / 60.0f;
     }},
    {"AgentsComeAndGoMidChase", 700,
     [](Crowd& c, std::mt19937& rng) {
         for (int i = 0; i < 50; ++i)
             c.Spawn(RandomPoint(rng, 20), RandomRadius(rng));
     },
     [](Crowd& c, int frame, std::mt19937& rng) {
         c.ChaseAll({-12, 0.3f, 12}); // on the platform
         if (frame % 9 == 4) {
             // The one destroyed is replaced in the world's list by the last one.
             for (NavAgent*& a : c.agents)
                 if (a && std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
                     engine::Destroy(a->gameObject());
                     a = nullptr;
                     break;
                 }
             c.Spawn(Vector3{-12, 0.3f, 12} + RandomPoint(rng, 2), RandomRadius(rng)); // into the crowd
         }
         if (frame % 13 == 6) {
             // As many agents as before, but one has taken another's place in the world's list.
             NavAgent* a = c.agents[static_cast<size_t>(frame) % c.agents.size()];
             if (a && a->gameObject().activeSelf()) {
                 a->gameObject().SetActive(false);
                 c.Spawn(Vector3{-12, 0.3f, 12} + RandomPoint(rng, 2), RandomRadius(rng)); // into the crowd
             }
         }
         if (frame % 31 == 0) {
             GameObject& go = c.agents[static_cast<size_t>(frame) % 20]
                                  ? c.agents[static_cast<size_t>(frame) % 20]->gameObject()
                                  : c.agents.back()->gameObject();
             go.SetActive(!go.activeSelf());
         }
         return 1.0f / 60.0f;
     }},
    {"BuildingsDropOnAWalkingHorde", 760,
     [](Crowd& c, std::mt19937& rng) {
         for (int i = 0; i < 70; ++i)
             c.Spawn({-20.0f + static_cast<float>(i % 7), 0, 14.0f + static_cast<float>(i / 7)},
                     RandomRadius(rng));
     },
     [](Crowd& c, int frame, std::mt19937&) {
         c.ChaseAll({15, 0, 15});
         // Where the crowd walks, and where it gathers: agents stand in cells that close under them
         // while their map is still the one made before.
         NavWorld& world = c.scene.Service<NavWorld>();
         Vector3 middle;
         for (NavAgent* a : c.agents)
             middle += a->transform().position() / static_cast<float>(c.agents.size());
         if (frame == 150 || frame == 260)
             world.AddBoxObstacle(middle, {1.5f, 1, 1.0f}, frame == 150 ? 30.0f : 0.0f);
         if (frame == 560) c.obstacle = world.AddBoxObstacle({15, 1, 15}, {1.5f, 1, 1.0f}, 30);
         if (frame == 640) world.RemoveObstacle(c.obstacle);
         if (frame == 660) world.AddCylinderObstacle({13, 0, 16}, 1.0f, 2);
         return 1.0f / 60.0f;
     }},
    {"AgentsOnOneSpotBesideAGiant", 400,
     [](Crowd& c, std::mt19937& rng) {
         for (int i = 0; i < 25; ++i)
             c.Spawn({5, 0, 5}, RandomRadius(rng));
         // Wider than the lists' grid wraps: every agent is looked at.
         c.Spawn({-5, 0, -5}, 70.0f);
     },
     [](Crowd& c, int frame, std::mt19937&) {
         if (frame > 200) c.ChaseAll({5, 0, 20});
         return 1.0f / 60.0f;
     }},
};

void PrintTo(const CrowdCase& c, std::ostream* os) {
    *os << c.name;
}

class CrowdStep : public testing::TestWithParam<CrowdCase> {};

TEST_P(CrowdStep, MovesEveryAgentAsRecomputingEverything) {
    const std::vector<std::string> shortcuts = Play(GetParam(), false);
    const std::vector<std::string> recomputed = Play(GetParam(), true);
    ASSERT_EQ(shortcuts.size(), recomputed.size());
    ASSERT_FALSE(shortcuts.empty());
    for (size_t i = 0; i < shortcuts.size(); ++i)
        ASSERT_EQ(shortcuts[i], recomputed[i]) << "first difference at line " << i;
}

INSTANTIATE_TEST_SUITE_P(Crowds, CrowdStep, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CrowdCase>& info) { return info.param.name; });

} // namespace
