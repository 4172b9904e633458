/*
 * Tests which trigger reports reach which objects, and when. Recorder components write each report
 * as a line of text, and the tests compare those lines. The fixture tests cover entering, staying
 * and leaving, colliders that vanish while inside, pairs that must stay silent, and reactions that
 * switch off other colliders. The last test plays scripted scenes twice, once retesting all
 * triggers and once only what changed, and requires the same log from both. A Recorder needs its
 * log pointer set before the first report arrives.
 */
#include "PhysicsTestSupport.h"

#include <functional>
#include <memory>
#include <random>

namespace physics_test {
namespace {

class Recorder : public Component {
public:
    // Not owned. Write uses it without a check, and the log must live longer than the scene
    // because teardown can still report.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override { Write("enter", c); }
    void OnTriggerStay(Collider& c) override { Write("stay", c); }
    void OnTriggerExit(Collider& c) override { Write("exit", c); }

private:
    // A line reads listener, event, other object, as in "door enter mover". The tests match whole
    // lines, so names and format must stay in step with the expected strings.
    void Write(const char* what, Collider& c) {
        log->push_back(gameObject().name() + " " + what + " " + c.gameObject().name());
    }
};

class TriggerTest : public PhysicsFixture {
protected:
    // Outlives the scene, which still reports leaving while it is torn down.
    static inline std::vector<std::string> log;
    // The log is static and so shared by the tests of this fixture; each one has to start with it
    // empty.
    TriggerTest() { log.clear(); }

    // The door spans -2 to 2 on each axis and has no body, so it can pair only with something that
    // counts as moving.
    BoxCollider& Door() {
        BoxCollider& door = Box({0, 0, 0}, {4, 4, 4}, Quaternion::Identity(), 0, "door");
        door.SetIsTrigger(true);
        door.gameObject().AddComponent<Recorder>().log = &log;
        return door;
    }
    // A sphere on a body, so that the pair counts.
    SphereCollider& Mover(Vector3 at, Vector3 velocity = Vector3::Zero()) {
        SphereCollider& s = Sphere(at, 0.5f, 0, "mover");
        auto& body = s.gameObject().AddComponent<Rigidbody>();
        body.velocity = velocity;
        s.gameObject().AddComponent<Recorder>().log = &log;
        return s;
    }
    size_t CountOf(const std::string& line) const {
        return static_cast<size_t>(std::count(log.begin(), log.end(), line));
    }
};

TEST_F(TriggerTest, PassingThroughReportsEnterStaysAndExitToBothSides) {
    Door();
    Mover({0, 0, -4}, {0, 0, 4}); // inside from about t = 0.375 s to t = 1.625 s
    // The radius is 0.5, so contact starts with the centre at z = -2.5: 1.5 units at speed 4 take
    // 0.375 s. At 0.3 s nothing may be reported yet.
    RunFor(0.3f);
    EXPECT_TRUE(log.empty());
    RunFor(0.2f);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "door enter mover");
    EXPECT_EQ(log[1], "mover enter door");
    // Each further step adds two lines, the door's first and then the mover's, so even indexes
    // belong to the door.
    for (size_t i = 2; i < log.size(); ++i)
        EXPECT_EQ(log[i], i % 2 ? "mover stay door" : "door stay mover");
    RunFor(1.0f);
    // By now 1.5 s have passed, of which about 1.1 s were inside. The bound is kept loose so that
    // it does not depend on the exact step of entry.
    EXPECT_GT(CountOf("door stay mover"), 40u);
    EXPECT_EQ(CountOf("door stay mover"), CountOf("mover stay door"));
    EXPECT_EQ(CountOf("door exit mover"), 0u);
    RunFor(0.5f);
    // Two seconds in, the mover has left through the far side at about 1.625 s, so each side has
    // heard one enter and one exit.
    EXPECT_EQ(CountOf("door enter mover"), 1u);
    EXPECT_EQ(CountOf("door exit mover"), 1u);
    EXPECT_EQ(CountOf("mover exit door"), 1u);
    EXPECT_EQ(log.back(), "mover exit door");
}

struct LeaveCase {
    // More than a label: the test reads it to decide which side leaves and whether an extra step
    // is needed. Renaming a case can change what is checked.
    const char* name;
    std::function<void(Collider& door, Collider& mover, Scene&)> leave;
};

TEST_F(TriggerTest, ColliderThatStopsExistingInsideCountsAsLeavingAtOnce) {
    const LeaveCase cases[] = {
        {"mover collider disabled", [](Collider&, Collider& m, Scene&) { m.SetEnabled(false); }},
        {"mover deactivated", [](Collider&, Collider& m, Scene&) { m.gameObject().SetActive(false); }},
        {"mover destroyed", [](Collider&, Collider& m, Scene& s) { s.Destroy(m.gameObject()); }},
        {"door deactivated", [](Collider& d, Collider&, Scene&) { d.gameObject().SetActive(false); }},
        {"door no longer a trigger", [](Collider& d, Collider&, Scene&) { d.SetIsTrigger(false); }},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        BoxCollider& door = Door();
        SphereCollider& mover = Mover({0, 0, 0});
        Step(3);
        ASSERT_EQ(CountOf("door enter mover"), 1u);
        // True when the name starts with "mover". In that case the door is the side that remains
        // and hears the exit.
        const bool moverGoes = std::string(c.name).rfind("mover", 0) == 0;
        // The plain reference to the mover cannot be used once its object is destroyed. This Ref
        // yields null by then, which lets the clean-up below skip it.
        const Ref<GameObject> moverObject(mover.gameObject());
        c.leave(door, mover, scene());
        if (std::string(c.name) == "mover destroyed") Step(); // destruction waits for the end of the frame
        // The side that went away no longer hears anything; the side that stays hears the exit.
        EXPECT_EQ(CountOf(moverGoes ? "door exit mover" : "mover exit door"), 1u);
        // The exit has been counted, so any later line would mean the ended pair is still being
        // reported.
        log.clear();
        Step(3);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(log.empty()) << log.front();
        // Each case builds its own pair, so both objects must be gone before the next one starts.
        // Reports made here are dropped by the clear at the top of the loop.
        scene().Destroy(door.gameObject());
        if (GameObject* m = moverObject.Get()) scene().Destroy(*m);
        Step();
    }
}

TEST_F(TriggerTest, ReEnabledColliderEntersAgain) {
    Door();
    SphereCollider& mover = Mover({0, 0, 0});
    Step(2);
    // Off and on again with no step between, so at the next step the mover looks as if it had
    // never left. The exit must still be reported, followed by a second enter.
    mover.SetEnabled(false);
    mover.SetEnabled(true);
    Step(2);
    EXPECT_EQ(CountOf("door enter mover"), 2u);
    EXPECT_EQ(CountOf("door exit mover"), 1u);
}

TEST_F(TriggerTest, PairsThatCannotMoveOrBelongTogetherReportNothing) {
    Door();
    // Static solid inside the door: neither side can move.
    Sphere({1, 0, 0}, 0.5f, 0, "rock").gameObject().AddComponent<Recorder>().log = &log;
    // Another trigger, on a body.
    SphereCollider& other = Mover({-1, 0, 0});
    other.SetIsTrigger(true);
    // A body carrying its own trigger child.
    SphereCollider& carrier = Mover({20, 0, 0});
    carrier.gameObject().SetName("carrier");
    GameObject& child = Create("carried trigger", &carrier.transform());
    child.AddComponent<SphereCollider>().SetIsTrigger(true);
    child.AddComponent<Recorder>().log = &log;
    Step(5);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(TriggerTest, CharacterControllerCountsAsMoving) {
    Door();
    GameObject& player = Create("player");
    player.transform().SetPosition({0, -1, 0});
    // The player has no Rigidbody; the controller alone must make the pair count. It has no
    // Recorder either, so only the door's line is checked.
    player.AddComponent<CharacterController>();
    Step(2);
    EXPECT_EQ(CountOf("door enter player"), 1u);
}

TEST_F(TriggerTest, TriggerCarriedByACharacterHearsStaticColliders) {
    GameObject& player = Create("player");
    player.AddComponent<CharacterController>();
    GameObject& gather = Create("gather", &player.transform());
    auto& volume = gather.AddComponent<SphereCollider>();
    volume.SetRadius(2);
    volume.SetIsTrigger(true);
    gather.AddComponent<Recorder>().log = &log;
    // The centres are sqrt(1.5² + 1²) = 1.80 apart and the radii add to 2.5, so the node is within
    // reach from the start. It has no body, so the movement has to come from the character above
    // the trigger.
    Sphere({1.5f, 1, 0}, 0.5f, 0, "node");
    Step(3); // two fixed steps
    // The node, but not the character's own capsule.
    EXPECT_EQ(log, (std::vector<std::string>{"gather enter node", "gather stay node"}));
}

TEST_F(TriggerTest, ReportsMayDisableOtherColliders) {
    // The first reaction switches the second mover off; its queued report must not arrive.
    Door();
    // Both movers start inside the door, so their enter reports fall due in the same step. This
    // one is created first, and its reaction must run before the second's report is delivered.
    SphereCollider& first = Mover({0, 0, 1});
    SphereCollider& second = Mover({0, 0, -1});
    second.gameObject().SetName("second");
    struct Killer : Component {
        Collider* victim = nullptr;
        void OnTriggerEnter(Collider&) override {
            // The pointer is cleared so that the reaction happens only once.
            if (victim) victim->SetEnabled(false), victim = nullptr;
        }
    };
    first.gameObject().AddComponent<Killer>().victim = &second;
    Step(2);
    EXPECT_EQ(CountOf("door enter second"), 0u);
    // The door was never told that the second mover entered, so it must not be told that it left.
    EXPECT_EQ(CountOf("door exit second"), 0u);
    EXPECT_EQ(CountOf("door enter mover"), 1u);
}


// The world tests again only what changed since the last step; these scripts of moves, teleports,
// switches and hierarchy changes must report exactly what a test of every trigger on every step reports.
struct Layout {
    Collider* door;      // a trigger standing at the origin
    Collider* gate;      // another, at (10, 0, 0)
    Collider* sensor;    // a trigger on a body, at (0, 0, 10)
    Collider* mover;     // a sphere on a body, at (0, 0, -5)
    Collider* rock;      // a static sphere inside the door
    Collider* gather;    // a trigger carried by a character at (20, 0, 0)
    Collider* node;      // a static sphere in the gather's reach once the character steps +x
    Collider* passenger; // a sphere on a body, child of `holder` at (-5, 0, 0)
    GameObject* holder;
    std::vector<Collider*> crowd; // only in the crowd script
};

struct ScriptCase {
    const char* name;
    int frames;
    // Runs before the step of each frame. It may draw random numbers only from the generator
    // passed in, or the two runs would drift apart.
    std::function<void(Scene&, Layout&, int frame, std::mt19937&)> act;
};

// Builds the same scene and runs the script on it, returning the log. Time, the random seed and
// the layers are reset first, because they are global and would otherwise carry over from the
// previous run.
std::vector<std::string> Play(const ScriptCase& script, bool retestAll) {
    Time::Reset();
    Random::Seed(1);
    Layers::ResetToDefaults();
    // Declared outside the block so that it outlives the scene. Reports made during teardown
    // therefore land in the returned log and are compared as well.
    std::vector<std::string> log;
    {
        Scene scene("Triggers");
        // Set before any object exists, so that the whole run uses one way of testing.
        scene.Service<PhysicsWorld>().retestAllTriggers = retestAll;
        auto object = [&](const std::string& name, Vector3 at, Transform* parent = nullptr) -> GameObject& {
            GameObject& go = scene.CreateObject(name, parent);
            // The position is in world space for children too: the gather is given the same (20,
            // 0, 0) as the carrier it hangs under.
            go.transform().SetPosition(at);
            go.AddComponent<Recorder>().log = &log;
            return go;
        };
        auto box = [&](const std::string& name, Vector3 at, float side) -> Collider& {
            auto& c = object(name, at).AddComponent<BoxCollider>();
            c.SetSize({side, side, side});
            c.SetIsTrigger(true);
            return c;
        };
        auto sphere = [&](GameObject& go, float radius, bool body) -> Collider& {
            auto& c = go.AddComponent<SphereCollider>();
            c.SetRadius(radius);
            if (body) go.AddComponent<Rigidbody>();
            return c;
        };
        Layout l{};
        l.door = &box("door", {0, 0, 0}, 4);
        l.gate = &box("gate", {10, 0, 0}, 4);
        l.sensor = &sphere(object("sensor", {0, 0, 10}), 1, true);
        l.sensor->SetIsTrigger(true);
        l.mover = &sphere(object("mover", {0, 0, -5}), 0.5f, true);
        l.rock = &sphere(object("rock", {1, 0, 0}), 0.5f, false);
        GameObject& carrier = object("carrier", {20, 0, 0});
        carrier.AddComponent<CharacterController>();
        l.gather = &sphere(object("gather", {20, 0, 0}, &carrier.transform()), 2, false);
        l.gather->SetIsTrigger(true);
        l.node = &sphere(object("node", {23.5f, 1, 0}), 0.5f, false);
        l.holder = &object("holder", {-5, 0, 0});
        l.passenger = &sphere(object("passenger", {-5, 0, 0}, &l.holder->transform()), 0.5f, true);
        // Seeded afresh on each call, so both runs of a script make the same random moves.
        std::mt19937 rng(5);
        for (int frame = 0; frame < script.frames; ++frame) {
            script.act(scene, l, frame, rng);
            scene.Step(1.0f / 50);
            // Marks the end of a frame, so a report that arrives one frame early or late shows up
            // as a difference.
            log.push_back("-");
        }
    }
    return log;
}

TEST(IncrementalTriggerTest, ReportsWhatTestingEveryTriggerReports) {
    auto at = [](Collider* c, Vector3 p) { c->transform().SetPosition(p); };
    // Nothing pairs in the starting layout, so the reports come from what a script does. The
    // walking mover, for example, is at z = -5 + 0.5 f and needs to be within 2.5 of the door's
    // centre: it is clearly inside at frame 6 (z = -2) and outside again at frame 16 (z = 3).
    const ScriptCase cases[] = {
        {"mover walks through the door",
         20,
         [&](Scene&, Layout& l, int f, std::mt19937&) { at(l.mover, {0, 0, -5 + 0.5f * f}); }},
        {"mover teleports in, across and out",
         12,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             if (f == 2) at(l.mover, {0, 0, 0});
             // A jump from the door straight into the gate, so one step has to handle leaving one
             // trigger and entering another.
             if (f == 5) at(l.mover, {10, 0, 0});
             if (f == 8) at(l.mover, {0, 0, 10});
             if (f == 10) at(l.mover, {50, 0, 50});
         }},
        {"door moves onto the resting mover and away",
         12,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             // Here the trigger moves and the mover rests, so a change on the trigger's side alone
             // must be enough to find the pair.
             if (f == 2) at(l.door, {0, 0, -5});
             // Turning changes the door's shape, but the mover sits at its centre and stays
             // inside.
             if (f == 6) l.door->transform().SetRotation(Quaternion::Euler(0, 45, 0));
             if (f == 9) at(l.door, {0, 0, 0});
         }},
        {"sensor sweeps over the rock and the mover",
         24,
         [&](Scene&, Layout& l, int f, std::mt19937&) { at(l.sensor, {1, 0, 10 - 0.8f * f}); }},
        {"mover switched off and on inside",
         12,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             if (f == 1) at(l.mover, {0, 0, 0});
             if (f == 4) l.mover->SetEnabled(false);
             if (f == 6) l.mover->SetEnabled(true);
             // Deactivating the whole object also silences its Recorder, unlike disabling just the
             // collider at frame 4.
             if (f == 8) l.mover->gameObject().SetActive(false);
             if (f == 10) l.mover->gameObject().SetActive(true);
         }},
        {"door switched off and on around the mover",
         10,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             if (f == 1) at(l.mover, {0, 0, 0});
             if (f == 3) l.door->SetEnabled(false);
             if (f == 5) l.door->SetEnabled(true);
             // Unlike the switch at frame 3, the collider stays enabled here and only stops being
             // a trigger.
             if (f == 7) l.door->SetIsTrigger(false);
             if (f == 8) l.door->SetIsTrigger(true);
         }},
        {"mover and door destroyed inside",
         10,
         [&](Scene& s, Layout& l, int f, std::mt19937&) {
             // The passenger is put into the gate, so that one pair loses its moving side at frame
             // 4 and another loses its trigger at frame 7.
             if (f == 1) at(l.mover, {0, 0, 0}), at(l.passenger, {10, 0, 0});
             if (f == 4) s.Destroy(l.mover->gameObject());
             if (f == 7) s.Destroy(l.gate->gameObject());
         }},
        {"the rock is given a body and loses it",
         10,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             // The rock lies inside the door from the start but neither can move. Adding a body
             // makes the pair count although no position or shape has changed.
             if (f == 2) l.rock->gameObject().AddComponent<Rigidbody>();
             if (f == 6) l.rock->gameObject().GetComponent<Rigidbody>()->SetEnabled(false);
         }},
        {"mover grows into the door and shrinks",
         10,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             // Radius 4 around z = -5 reaches z = -1, past the door's face at z = -2, without the
             // mover's transform changing.
             if (f == 2) static_cast<SphereCollider*>(l.mover)->SetRadius(4);
             if (f == 6) static_cast<SphereCollider*>(l.mover)->SetRadius(0.5f);
         }},
        {"passenger carried in by its parent, then hung under the door",
         14,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             // Only the parent is moved, so the change must reach the child's collider. The
             // passenger gets in at frame 6 (x = -2), and the parent stops at x = -0.5 from frame
             // 9 on.
             l.holder->transform().SetPosition({-5 + 0.5f * std::min(f, 9), 0, 0});
             if (f == 10) l.passenger->transform().SetParent(&l.door->transform());
             if (f == 12) l.passenger->transform().SetParent(nullptr);
         }},
        {"the character walks its gather onto the node",
         10,
         [&](Scene&, Layout& l, int f, std::mt19937&) {
             // The node is 3.5 away in x and 1 in y, and the radii add to 2.5. At frame 4 the
             // distance is still about 2.51; at frame 5 it is sqrt(2² + 1²) = 2.24, so the node is
             // reached there.
             l.gather->transform().parent()->SetPosition({20 + 0.3f * f, 0, 0});
         }},
        {"a crowd wanders, switches and turns",
         120,
         [&](Scene& s, Layout& l, int f, std::mt19937& rng) {
             auto pick = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
             if (f == 0) {
                 for (int i = 0; i < 40; ++i) {
                     // The crowd has no Recorders, so it appears in the log only through the named
                     // objects. Distinct numbers as names show which member was met.
                     GameObject& go = s.CreateObject(std::to_string(100 + i));
                     go.transform().SetPosition({pick(-4, 14), 0, pick(-6, 12)});
                     auto& c = go.AddComponent<SphereCollider>();
                     c.SetRadius(pick(0.2f, 1.5f));
                     // Three in four get a body and one in five is a trigger, which mixes pairs
                     // that count with pairs that must stay silent.
                     if (i % 4 != 3) go.AddComponent<Rigidbody>();
                     if (i % 5 == 0) c.SetIsTrigger(true);
                     l.crowd.push_back(&c);
                 }
             }
             for (Collider* c : l.crowd) {
                 // Of 20 equal rolls, six nudge the collider, one switches it and one teleports
                 // it. The other twelve leave it alone, so much of the crowd is unchanged in a
                 // frame and the shortcut for unchanged colliders gets used.
                 const int roll = static_cast<int>(pick(0, 20));
                 if (roll < 6)
                     c->transform().SetPosition(c->transform().position() + Vector3{pick(-1, 1), 0, pick(-1, 1)});
                 else if (roll == 6)
                     c->SetEnabled(!c->enabled());
                 else if (roll == 7)
                     c->transform().SetPosition({pick(-4, 14), 0, pick(-6, 12)});
             }
             if (f % 17 == 0) at(l.sensor, {pick(-4, 14), 0, pick(-6, 12)});
             if (f % 23 == 0) at(l.gate, {pick(0, 10), 0, pick(-2, 8)});
         }},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> whole = Play(c, true);
        const std::vector<std::string> changed = Play(c, false);
        // Two empty logs would also be equal, so the script must have produced at least one report
        // besides the frame marks.
        ASSERT_GT(std::count_if(whole.begin(), whole.end(), [](const std::string& s) { return s != "-"; }), 0);
        // Must come before the loop, which indexes both logs by the length of one.
        ASSERT_EQ(changed.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(changed[i], whole[i]) << "line " << i;
    }
}

} // namespace
} // namespace physics_test
