#include "PhysicsTestSupport.h"

#include <functional>

namespace physics_test {
namespace {

class Recorder : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& c) override { Write("enter", c); }
    void OnTriggerStay(Collider& c) override { Write("stay", c); }
    void OnTriggerExit(Collider& c) override { Write("exit", c); }

private:
    void Write(const char* what, Collider& c) {
        log->push_back(gameObject().name() + " " + what + " " + c.gameObject().name());
    }
};

class TriggerTest : public PhysicsFixture {
protected:
    // Outlives the scene, which still reports leaving while it is torn down.
    static inline std::vector<std::string> log;
    TriggerTest() { log.clear(); }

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
    RunFor(0.3f);
    EXPECT_TRUE(log.empty());
    RunFor(0.2f);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "door enter mover");
    EXPECT_EQ(log[1], "mover enter door");
    for (size_t i = 2; i < log.size(); ++i)
        EXPECT_EQ(log[i], i % 2 ? "mover stay door" : "door stay mover");
    RunFor(1.0f);
    EXPECT_GT(CountOf("door stay mover"), 40u);
    EXPECT_EQ(CountOf("door stay mover"), CountOf("mover stay door"));
    EXPECT_EQ(CountOf("door exit mover"), 0u);
    RunFor(0.5f);
    EXPECT_EQ(CountOf("door enter mover"), 1u);
    EXPECT_EQ(CountOf("door exit mover"), 1u);
    EXPECT_EQ(CountOf("mover exit door"), 1u);
    EXPECT_EQ(log.back(), "mover exit door");
}

struct LeaveCase {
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
        const bool moverGoes = std::string(c.name).rfind("mover", 0) == 0;
        const Ref<GameObject> moverObject(mover.gameObject());
        c.leave(door, mover, scene());
        if (std::string(c.name) == "mover destroyed") Step(); // destruction waits for the end of the frame
        // The side that went away no longer hears anything; the side that stays hears the exit.
        EXPECT_EQ(CountOf(moverGoes ? "door exit mover" : "mover exit door"), 1u);
        log.clear();
        Step(3);
        EXPECT_TRUE(log.empty()) << log.front();
        scene().Destroy(door.gameObject());
        if (GameObject* m = moverObject.Get()) scene().Destroy(*m);
        Step();
    }
}

TEST_F(TriggerTest, ReEnabledColliderEntersAgain) {
    Door();
    SphereCollider& mover = Mover({0, 0, 0});
    Step(2);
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
    Sphere({1.5f, 1, 0}, 0.5f, 0, "node");
    Step(3); // two fixed steps
    // The node, but not the character's own capsule.
    EXPECT_EQ(log, (std::vector<std::string>{"gather enter node", "gather stay node"}));
}

TEST_F(TriggerTest, ReportsMayDisableOtherColliders) {
    // The first reaction switches the second mover off; its queued report must not arrive.
    Door();
    SphereCollider& first = Mover({0, 0, 1});
    SphereCollider& second = Mover({0, 0, -1});
    second.gameObject().SetName("second");
    struct Killer : Component {
        Collider* victim = nullptr;
        void OnTriggerEnter(Collider&) override {
            if (victim) victim->SetEnabled(false), victim = nullptr;
        }
    };
    first.gameObject().AddComponent<Killer>().victim = &second;
    Step(2);
    EXPECT_EQ(CountOf("door enter second"), 0u);
    EXPECT_EQ(CountOf("door exit second"), 0u);
    EXPECT_EQ(CountOf("door enter mover"), 1u);
}

} // namespace
} // namespace physics_test
