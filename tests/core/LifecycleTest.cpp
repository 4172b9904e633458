/*
 * Pins down when components wake, start, run and die, and how objects, types, instances, events
 * and layers are looked up. Most tests attach Recorder components, which append "id:Phase" to a
 * journal owned by the fixture, and then compare that journal with the exact sequence expected.
 * Waking and enabling happen at once, starting and the update phases happen inside Step, and
 * destruction waits for the end of a Step. A test must therefore step the scene before it expects
 * an object to be gone. The last tests need no scene and use event hooks and layer masks directly.
 */
#include "engine/core/EventHook.h"
#include "engine/core/Instance.h"
#include "engine/core/Layers.h"
#include "engine/core/ObjectsOfType.h"
#include "tests/support/SceneFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <typeinfo>
#include <utility>

using namespace engine;
using testing_support::SceneFixture;

namespace {

// Recorders reach the current test's journal through this pointer, which is null between tests.
std::vector<std::string>* g_journal = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    void Log(const std::string& what) {
        // Objects may outlive the journal: the fixture's own members go before its base class
        // does. The check keeps a late OnDisable or OnDestroy from writing into a dead vector.
        if (g_journal) g_journal->push_back(id_ + ":" + what);
    }

protected:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    std::string id_;
};

class Lifecycle : public SceneFixture {
protected:
    Lifecycle() { g_journal = &journal; }
    // Runs before the journal member is destroyed, so from here on recorders log nothing.
    ~Lifecycle() override { g_journal = nullptr; }
    std::vector<std::string> journal;
};

using ::testing::ElementsAre;

TEST_F(Lifecycle, RunsInTheDocumentedOrder) {
    // A fixed step as long as a frame gives one FixedUpdate per Step, which makes the sequence
    // exact.
    Time::SetFixedDeltaTime(1 / 60.0f);
    auto& go = Create("a");
    go.AddComponent<Recorder>("a");
    Step(1);
    // Destroy only marks the object. It still goes through all three phases of the next frame and
    // is disabled and destroyed after them.
    Destroy(go);
    Step(1);
    EXPECT_THAT(journal, ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate",
                                     "a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"));
}

TEST_F(Lifecycle, InactiveObjectIsNotWokenUntilActivated) {
    auto& parent = Create("parent");
    parent.SetActive(false);
    auto& child = Create("child", &parent.transform());
    child.AddComponent<Recorder>("c");
    Step(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    // There is no Step in between: activating the parent wakes and enables the child before
    // SetActive returns.
    EXPECT_THAT(journal, ElementsAre("c:Awake", "c:OnEnable"));
    parent.SetActive(false);
    EXPECT_EQ(journal.back(), "c:OnDisable");
}

TEST_F(Lifecycle, DisabledComponentWakesButIsNotEnabledOrStarted) {
    auto& go = Create("a");
    {
        // Outside a scope the component would wake and be enabled within AddComponent, and the
        // journal would also hold OnEnable and OnDisable.
        Scene::BuildScope scope(scene());
        go.AddComponent<Recorder>("a").SetEnabled(false);
    }
    Step(1);
    EXPECT_THAT(journal, ElementsAre("a:Awake"));
}

TEST_F(Lifecycle, BuildScopeWakesOnlyOnceTheWholeTreeExists) {
    struct SeesChild : Component {
        bool sawChild = false;
        void Awake() override { sawChild = transform().Find("child") != nullptr; }
    };
    SeesChild* probe;
    {
        Scene::BuildScope scope(scene());
        auto& root = Create("root");
        // The probe is added before the child exists, so it can see the child only if its Awake
        // waits for the end of the scope.
        probe = &root.AddComponent<SeesChild>();
        Create("child", &root.transform());
    }
    EXPECT_TRUE(probe->sawChild);
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredAndSafe) {
    // Destroys objects and creates one while the update pass is still walking the components, its
    // own object included.
    struct Killer : Component {
        std::vector<GameObject*> victims;
        void Update() override {
            for (GameObject* v : victims) Destroy(*v);
            scene().CreateObject("spawned").AddComponent<Recorder>("s");
        }
    };
    auto& killer = Create("killer").AddComponent<Killer>();
    auto& v1 = Create("v1");
    v1.AddComponent<Recorder>("v1");
    // The killer is its own victim too, so it is gone before the second Step. If it ran again, it
    // would call Destroy through a dangling pointer to v1.
    killer.victims = {&v1, &killer.gameObject()};
    Ref<GameObject> ref(v1);
    Step(1);
    EXPECT_FALSE(ref);  // gone at the end of the frame
    // v1 still updated in the frame it was destroyed; the spawned object joins the next frame.
    EXPECT_THAT(journal, ::testing::Contains("v1:Update"));
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("s:Update")));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "v1:OnDestroy"), 1);
    Step(1);
    EXPECT_THAT(journal, ::testing::Contains("s:Update"));
}

TEST_F(Lifecycle, RefsReadNullAfterDestructionEvenWhenTheSlotIsReused) {
    auto& a = Create("a");
    Ref<GameObject> ra(a);
    Ref<Recorder> rc(a.AddComponent<Recorder>("a"));
    Destroy(a);
    EXPECT_TRUE(ra);  // still there until the frame ends
    Step(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    // The old handle must stay null even if the new object lives in the same place, so a Ref
    // cannot be judged by its slot alone.
    auto& b = Create("b");  // may take the freed slot
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<GameObject>(b).Get(), &b);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
    auto& p = Create("p");
    auto& c = Create("c", &p.transform());
    c.AddComponent<Recorder>("c");
    Ref<GameObject> rc(c);
    Destroy(p);
    Step(1);
    EXPECT_FALSE(rc);
    EXPECT_THAT(journal, ::testing::Contains("c:OnDestroy"));
    // The parent was the only root this test created, so nothing may be left at the top level.
    EXPECT_TRUE(scene().Roots().empty());
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    auto& go = Create("a");
    auto& r = go.AddComponent<Recorder>("a");
    Destroy(r);
    Step(1);
    EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "a:OnDestroy");
}

TEST_F(Lifecycle, ComponentsEnabledDuringAFrameStartBeforeTheirFirstUpdate) {
    // With a fixed step of a whole second, these few frames never reach a FixedUpdate, which keeps
    // it out of the expected list.
    Time::SetFixedDeltaTime(1.0f);
    auto& go = Create("a");
    auto& r = go.AddComponent<Recorder>("a");
    r.SetEnabled(false);
    // The component has been awake since it was added but is disabled, so this frame must not
    // start it.
    Step(1);
    journal.clear();
    r.SetEnabled(true);
    Step(1);
    // OnEnable comes from SetEnabled itself; Start is made up for in the next frame, ahead of the
    // first Update.
    EXPECT_THAT(journal, ElementsAre("a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"));
}

// Each phase walks only the components whose class implements it, however it does: a public or private
// override, or one inherited from a base between it and Component.
class LateOnly : public Component {
public:
    explicit LateOnly(std::string id) : id_(std::move(id)) {}

private:
    // A private override has to be found as well, so detection cannot depend on naming the method
    // from outside.
    void LateUpdate() override { g_journal->push_back(id_ + ":LateUpdate"); }
    std::string id_;
};
class FixedPublic : public Component {
public:
    void FixedUpdate() override { g_journal->push_back("f:FixedUpdate"); }
};
// Overrides nothing itself; its phases all come from Recorder, the base between it and Component.
class InheritsRecorder : public Recorder {
public:
    InheritsRecorder() : Recorder("i") {}
};
// Implements no phase, so it must leave no gap or stray call in any pass.
struct NoPhase : Component {};

TEST_F(Lifecycle, EveryPhaseRunsWhatImplementsItInCreationOrder) {
    Time::SetFixedDeltaTime(1 / 60.0f);
    Create("late").AddComponent<LateOnly>("l");
    Create("none").AddComponent<NoPhase>();
    Create("fixed").AddComponent<FixedPublic>();
    Create("inherits").AddComponent<InheritsRecorder>();
    Step(1);
    // Drops waking and starting, so that only the phases of a settled frame are compared.
    journal.clear();
    Step(1);
    // Phases run one after the other over the whole scene, so "l" comes late although it was
    // created first. Within a phase creation order decides: f before i, then l before i.
    EXPECT_THAT(journal, ElementsAre("f:FixedUpdate", "i:FixedUpdate", "i:Update", "l:LateUpdate", "i:LateUpdate"));
}

// A component turned on during a pass runs in it when it comes later in creation order (and has started
// before), not when it comes earlier; one turned off or destroyed later in the pass is skipped or still runs
// as destruction waits for the end of the frame.
TEST_F(Lifecycle, ChangesDuringAPassFollowTheCreationOrder) {
    struct Switcher : Component {
        std::vector<Component*> on, off;
        std::vector<GameObject*> doomed;
        bool armed = false;
        void Update() override {
            // Fires in one frame only. In the second Step the doomed list holds a pointer to an
            // object that no longer exists, and this return keeps it from being used.
            if (!armed) return;
            for (Component* c : on) c->SetEnabled(true);
            for (Component* c : off) c->SetEnabled(false);
            for (GameObject* g : doomed) Destroy(*g);
            armed = false;
        }
    };
    Time::SetFixedDeltaTime(1.0f);  // no fixed steps in these frames
    auto& early = Create("early").AddComponent<Recorder>("early");
    auto& switcher = Create("switcher").AddComponent<Switcher>();
    auto& later = Create("later").AddComponent<Recorder>("later");
    auto& skipped = Create("skipped").AddComponent<Recorder>("skipped");
    auto& doomed = Create("doomed").AddComponent<Recorder>("doomed");
    // Everything starts here, so no Start appears in the frames compared below.
    Step(1);
    early.SetEnabled(false);
    later.SetEnabled(false);
    switcher.on = {&early, &later};
    switcher.off = {&skipped};
    switcher.doomed = {&doomed.gameObject()};
    switcher.armed = true;
    journal.clear();
    Step(1);
    // The switcher sits between early and later. Early has missed its turn and first joins in
    // LateUpdate, later still gets its Update, and skipped loses its own. Doomed runs through both
    // phases before it is disabled and destroyed.
    EXPECT_THAT(journal, ElementsAre("early:OnEnable", "later:OnEnable", "skipped:OnDisable", "later:Update",
                                     "doomed:Update", "early:LateUpdate", "later:LateUpdate", "doomed:LateUpdate",
                                     "doomed:OnDisable", "doomed:OnDestroy"));
    journal.clear();
    Step(1);
    EXPECT_THAT(journal, ElementsAre("early:Update", "later:Update", "early:LateUpdate", "later:LateUpdate"));
}

TEST_F(Lifecycle, LookupsThroughTheHierarchy) {
    struct Marker : Component {};
    auto& root = Create("root");
    auto& mid = Create("mid", &root.transform());
    auto& leaf = Create("leaf", &mid.transform());
    auto& rootMarker = root.AddComponent<Marker>();
    auto& leafMarker = leaf.AddComponent<Marker>();
    // The search upwards begins with the object itself, so the leaf finds its own marker and not
    // the root's.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &leafMarker);
    EXPECT_EQ(mid.GetComponentInParent<Marker>(), &rootMarker);
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(), &leafMarker);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
    mid.SetActive(false);
    // The root's own marker remains; the leaf's is left out because an ancestor is inactive.
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(scene().FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(scene().FindObjectsOfType<Marker>(true).size(), 2u);
    leaf.SetTag("Loot");
    EXPECT_EQ(scene().FindWithTag("Loot"), nullptr);  // inactive
    mid.SetActive(true);
    EXPECT_EQ(scene().FindWithTag("Loot"), &leaf);
    EXPECT_EQ(scene().Find("root/mid/leaf"), &leaf);
}

// A search by type kept between frames answers what a fresh search answers, in the same order, after
// each change that could make them differ.
TEST_F(Lifecycle, KeptSearchByTypeFollowsEveryChangeOfTheScene) {
    struct Marker : Component {};
    auto& a = Create("a");
    auto& b = Create("b");
    auto& b1 = Create("b1", &b.transform());
    auto& b2 = Create("b2", &b.transform());
    a.AddComponent<Marker>();
    b1.AddComponent<Marker>();
    // Kept by reference because later changes disable and then destroy this one component.
    Marker& onB2 = b2.AddComponent<Marker>();
    std::unique_ptr<Scene> other;
    // The changes build on one another, so their order matters. For instance, b1 moves under a and
    // is made a root again before a is destroyed, and so survives it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"object created", [&] { Create("c").AddComponent<Marker>(); }},
        {"component added", [&] { b.AddComponent<Marker>(); }},
        {"parent deactivated", [&] { b.SetActive(false); }},
        {"parent reactivated", [&] { b.SetActive(true); }},
        {"component disabled", [&] { onB2.SetEnabled(false); }},
        {"reparented", [&] { b1.transform().SetParent(&a.transform()); }},
        {"moved among siblings", [&] { b2.transform().SetSiblingIndex(0); }},
        {"root moved among roots", [&] { b.transform().SetAsLastSibling(); }},
        {"made a root", [&] { b1.transform().SetParent(nullptr); }},
        {"component destroyed", [&] { Destroy(onB2); }},
        {"destruction carried out", [&] { Step(); }},
        {"object destroyed", [&] { Destroy(a); }},
        {"its destruction carried out", [&] { Step(); }},
        {"another scene", [&] { other = std::make_unique<Scene>("other"); }},
    };
    ObjectsOfType<Marker> kept, keptAll;
    for (const auto& [what, change] : changes) {
        // Asking before the change fills the kept answer. Without that there would be nothing that
        // could go stale, and the comparison would prove little.
        kept.Find(scene());
        keptAll.Find(scene(), true);
        change();
        // Comparing whole vectors checks the order too, which is what the sibling and root moves
        // can alter.
        EXPECT_EQ(kept.Find(scene()), scene().FindObjectsOfType<Marker>()) << what;
        EXPECT_EQ(keptAll.Find(scene(), true), scene().FindObjectsOfType<Marker>(true)) << what;
        if (other) {
            other->CreateObject("d").AddComponent<Marker>();
            // The same kept search is now put to a second scene and must not answer with objects
            // of the first.
            EXPECT_EQ(kept.Find(*other), other->FindObjectsOfType<Marker>()) << what;
            EXPECT_EQ(kept.Find(*other).size(), 1u);
        }
    }
}

// Lookups by type remember each class's cast: bases, a part that is not at the component's start, an
// interface beside the component, and more classes than the remembered table has room for, each asked
// again after the others have been cast.
struct Hearing {
    // The virtual destructor makes the type polymorphic, which dynamic_cast needs to get from
    // Hearing back to the component.
    virtual ~Hearing() = default;
    int ears = 2;
};
struct Animal : Component {
    int legs = 4;
};
struct Dog : Animal {};
// Hearing is the second base, so a pointer to it differs from one to the start of the bat. A
// remembered cast has to apply that offset.
struct Bat : Animal, Hearing {};
// The reverse case: here the interface comes first and Component second.
struct Echo : Hearing, Component {};
// Each N makes a class of its own, a cheap way to get many distinct types.
template <int N> struct Numbered : Component {
    int value = N;
};

// The fold over the comma operator adds the components from left to right, so their order on the
// object follows N.
template <int... N> void AddNumbered(GameObject& go, std::integer_sequence<int, N...>) {
    (go.AddComponent<Numbered<N>>(), ...);
}

// Uses a plain dynamic_cast over all components as the yardstick for both lookups, including their
// order and the null result when nothing matches.
template <class T> void ExpectCastsAsDynamicCast(const GameObject& go) {
    std::vector<T*> expected;
    for (const auto& c : go.components())
        if (auto* t = dynamic_cast<T*>(c.get())) expected.push_back(t);
    // The first round may have to work the cast out, while the later ones can answer from what was
    // remembered, and all must agree.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(go.GetComponents<T>(), expected) << typeid(T).name() << " round " << round;
        EXPECT_EQ(go.GetComponent<T>(), expected.empty() ? nullptr : expected.front());
    }
}

TEST_F(Lifecycle, LookupsByTypeFindBasesSecondPartsAndInterfaces) {
    auto& go = Create("zoo");
    go.AddComponent<Dog>();
    auto& bat = go.AddComponent<Bat>();
    auto& echo = go.AddComponent<Echo>();
    AddNumbered(go, std::make_integer_sequence<int, 150>{});
    // The dog comes first on the object but does not hear, so the bat is the first match. The cast
    // on the right applies the base offset to the expected pointer.
    EXPECT_EQ(go.GetComponent<Hearing>(), static_cast<Hearing*>(&bat));
    EXPECT_EQ(go.GetComponents<Hearing>().back()->ears, 2);
    EXPECT_EQ(go.GetComponents<const Hearing>().back(), static_cast<const Hearing*>(&echo));
    // By the second pass every other type has been asked for in between, so an entry pushed out of
    // the table has to be worked out afresh.
    for (int pass = 0; pass < 2; ++pass) {
        ExpectCastsAsDynamicCast<Animal>(go);
        ExpectCastsAsDynamicCast<Dog>(go);
        ExpectCastsAsDynamicCast<Bat>(go);
        ExpectCastsAsDynamicCast<Hearing>(go);
        ExpectCastsAsDynamicCast<const Hearing>(go);
        ExpectCastsAsDynamicCast<Echo>(go);
        ExpectCastsAsDynamicCast<Numbered<77>>(go);
        ExpectCastsAsDynamicCast<Component>(go);
    }
    int sum = 0;
    for (auto* c : go.GetComponents<Component>())
        if (auto* n = dynamic_cast<Numbered<149>*>(c)) sum += n->value;
    // A single component matches and adds 149. A wrong match or a wrong offset would show up in
    // the sum.
    EXPECT_EQ(sum, 149);
    EXPECT_EQ(go.GetComponent<Numbered<149>>()->value, 149);
}

TEST_F(Lifecycle, TemplatesBuildFreshTreesAtThePose) {
    // The return type must be spelled out: a lambda that deduces it would return the object by
    // value instead of by reference.
    const Template& t = scene().Templates().Add("crate", [](Scene& s) -> GameObject& {
        auto& root = s.CreateObject("crate");
        auto& lid = s.CreateObject("lid", &root.transform());
        lid.transform().SetLocalPosition({0, 1, 0});
        root.AddComponent<Recorder>("crate");
        return root;
    });
    auto& parent = Create("parent");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& a = Instantiate(scene(), t, {12, 0, 3}, Quaternion::Euler(0, 90, 0), &parent.transform());
    GameObject& b = Instantiate(scene(), t, {0, 0, 0}, Quaternion::Identity());
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.transform().parent(), &parent.transform());
    // The pose is in world space: under a parent at x = 10 the crate still stands at 12, not at
    // 22.
    EXPECT_NEAR(a.transform().position().x, 12, 1e-5f);
    EXPECT_NEAR(a.transform().Find("lid")->position().y, 1, 1e-5f);
    // One Awake for each Instantiate. Registering the template woke nothing, so the builder's tree
    // comes into being per call.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "crate:Awake"), 2);
    EXPECT_EQ(scene().Templates().Find("nothing"), nullptr);
}

struct Manager : Component {
    static inline Manager* Instance = nullptr;
    // Claiming takes place in the constructor, before Awake, and the newest object replaces
    // whichever held the pointer.
    Manager() { ClaimInstance(Instance, this); }
    // Gives the pointer up only if it still refers to this object, so an older manager cannot
    // clear a newer one's claim.
    ~Manager() override { ReleaseInstance(Instance, this); }
};

TEST_F(Lifecycle, StaticInstanceIsTheLastConstructedAndClearedOnlyByItself) {
    auto& a = Create("a").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance, &a);
    auto& b = Create("b").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance, &b);
    Destroy(a);
    // The destructor runs at the end of the frame, so the check means something only after the
    // step.
    Step(1);
    EXPECT_EQ(Manager::Instance, &b);
    Destroy(b);
    Step(1);
    EXPECT_EQ(Manager::Instance, nullptr);
}

TEST(EventHooks, RaiseInOrderAndTolerateChangesWhileRaised) {
    EventHook<int> hook;
    std::vector<int> seen;
    hook.AddListener([&](int v) { seen.push_back(v); });
    hook.AddListener([&](int v) {
        seen.push_back(v * 10);
        // Adds to the hook while it is being raised. The newcomer must wait for the next Invoke,
        // and the running one must not be upset by the list growing.
        hook.AddListener([&](int w) { seen.push_back(w * 100); });
    });
    hook.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    seen.clear();
    hook.Invoke(2);
    // The listener added during the first call now runs last. This call adds another, so an
    // Invoke(3) would yield 3, 30, 300, 300.
    EXPECT_EQ(seen, (std::vector<int>{2, 20, 200}));
}

TEST(LayerMasks, BuiltFromNames) {
    // Layer names are static, so names set elsewhere have to be cleared first.
    Layers::ResetToDefaults();
    Layers::SetName(9, "Enemy");
    Layers::SetName(8, "Player");
    LayerMask m = Layers::Mask({"Enemy", "Player", "NoSuchLayer"});
    // Bits 8 and 9 give 256 + 512 = 768. The order of the names does not matter, and the unknown
    // one adds no bit.
    EXPECT_EQ(m.value, (1u << 8) | (1u << 9));
    EXPECT_TRUE(m.Contains(9));
    EXPECT_FALSE(m.Contains(0));
    EXPECT_EQ(Layers::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    // -1 is what an unknown name returns. It must give an empty mask, since shifting by a negative
    // count is undefined in C++.
    EXPECT_FALSE(LayerMask::Of(-1).Contains(-1));
}

} // namespace
