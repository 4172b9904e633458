/*
 * Checks transform hierarchies: how local and world poses convert through parents, and how changes
 * are noticed. Tests build small trees with the fixture, move one node and read another. Poses are
 * brought up to date when read, so several tests depend on which nodes were read between moves.
 * Version values are compared for equality alone; the one fixed value with a meaning here is 0,
 * the descendants' version of a leaf.
 */
#include "tests/support/SceneFixture.h"

using namespace engine;

namespace {

class Transforms : public testing_support::SceneFixture {};

void ExpectNear(Vector3 a, Vector3 b) {
    // Rotations go through float arithmetic, so exact equality would be too strict.
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Transforms, ChildWorldPoseComposesThroughParents) {
    auto& p = Create("p");
    auto& c = Create("c", &p.transform());
    p.transform().SetPosition({1, 0, 0});
    p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    p.transform().SetLocalScale({2, 2, 2});
    c.transform().SetLocalPosition({0, 0, 1});
    // Scale, then rotate, then move: (0, 0, 1) becomes (0, 0, 2), the yaw of 90 turns it to (2, 0,
    // 0), and the parent's position makes it (3, 0, 0).
    ExpectNear(c.transform().position(), {3, 0, 0});
    ExpectNear(c.transform().forward(), {1, 0, 0});
    // The offset from the parent is (0, 0, -4): 4 along the parent's right, halved by its scale to
    // 2.
    c.transform().SetPosition({1, 0, -4});
    ExpectNear(c.transform().localPosition(), {2, 0, 0});  // parent's right is world -Z
    ExpectNear(p.transform().InverseTransformPoint(p.transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    auto& p = Create("p");
    p.transform().SetPosition({5, 0, 5});
    auto& c = Create("c");
    c.transform().SetPosition({6, 0, 5});
    c.transform().SetParent(&p.transform());
    ExpectNear(c.transform().position(), {6, 0, 5});
    // World (6, 0, 5) less the parent's (5, 0, 5).
    ExpectNear(c.transform().localPosition(), {1, 0, 0});
    // With false the local pose is kept instead, so local (1, 0, 0) becomes the world position.
    c.transform().SetParent(nullptr, false);
    ExpectNear(c.transform().position(), {1, 0, 0});
    // A parent cannot become its own descendant's child.
    c.transform().SetParent(&p.transform());
    // c is p's child at this point, so this would close a loop; the call leaves p without a
    // parent.
    p.transform().SetParent(&c.transform());
    EXPECT_EQ(p.transform().parent(), nullptr);
}

TEST_F(Transforms, VersionChangesWhenAnAncestorMoves) {
    auto& p = Create("p");
    auto& c = Create("c", &p.transform());
    uint64_t before = c.transform().Version();
    p.transform().SetPosition({0, 1, 0});
    EXPECT_NE(c.transform().Version(), before);
    ExpectNear(c.transform().position(), {0, 1, 0});
}

TEST_F(Transforms, DescendantsVersionFollowsMovesBelowOnly) {
    auto& root = Create("root");
    auto& body = Create("body", &root.transform());
    auto& leg = Create("leg", &body.transform());
    const uint64_t shape = root.transform().DescendantsVersion();
    root.transform().SetPositionAndRotation({3, 0, 1}, Quaternion::Euler(0, 40, 0));
    root.transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(root.transform().DescendantsVersion(), shape) << "the tree below keeps its shape";
    leg.transform().SetLocalRotation(Quaternion::Euler(20, 0, 0));
    EXPECT_NE(root.transform().DescendantsVersion(), shape) << "a grandchild turned";
    EXPECT_NE(body.transform().DescendantsVersion(), 0u);
    EXPECT_EQ(leg.transform().DescendantsVersion(), 0u) << "nothing below the leg";
}

// Marks stop where a transform is already stale, and reads bring it up to date: neither may lose a change,
// however moves and reads interleave across the tree.
TEST_F(Transforms, VersionsSeeEveryMoveHoweverMovesAndReadsInterleave) {
    auto& root = Create("root");
    auto& body = Create("body", &root.transform());
    auto& leg = Create("leg", &body.transform());
    Transform &r = root.transform(), &b = body.transform(), &l = leg.transform();
    uint64_t v = l.Version();
    r.SetPosition({1, 0, 0});
    r.SetPosition({2, 0, 0}); // twice before any read
    // The second move met a leg that was already stale; the pair still has to show as a change.
    EXPECT_NE(l.Version(), v);
    v = l.Version();
    EXPECT_EQ(l.Version(), v) << "a read changes nothing";
    ExpectNear(l.position(), {2, 0, 0});
    (void)b.position(); // the body is read, the leg not
    r.SetPosition({3, 0, 0});
    EXPECT_NE(l.Version(), v);
    ExpectNear(l.position(), {3, 0, 0});
    v = l.Version();
    b.SetLocalPosition({0, 1, 0});
    EXPECT_EQ(r.Version(), r.Version());
    EXPECT_NE(l.Version(), v);
    ExpectNear(l.position(), {3, 1, 0});

    // A mark skips children that are all stale: one of them read must be marked again next time.
    auto& arm = Create("arm", &root.transform());
    Transform& a = arm.transform();
    // The root alone is read after this, so the next move starts from a fresh root above a stale
    // arm.
    r.SetPosition({4, 0, 0});
    (void)r.position();
    r.SetPosition({5, 0, 0});
    ExpectNear(a.position(), {5, 0, 0});
    v = a.Version();
    // The arm was just read and the body was not, so the root now has one fresh and one stale
    // child.
    r.SetPosition({6, 0, 0});
    EXPECT_NE(a.Version(), v);
    ExpectNear(a.position(), {6, 0, 0});
    // Last read at (3, 1, 0), the leg has the root's moves to 4, 5 and 6 to catch up with.
    ExpectNear(l.position(), {6, 1, 0});

    // The tree's shape: reading the root's brings everything below up to date as well, and each keeps
    // its own record of what moved below it.
    const uint64_t rootShape = r.DescendantsVersion(), bodyShape = b.DescendantsVersion();
    l.SetLocalRotation(Quaternion::Euler(10, 0, 0));
    EXPECT_NE(r.DescendantsVersion(), rootShape);
    EXPECT_NE(b.DescendantsVersion(), bodyShape) << "read after the root's";
    const uint64_t again = b.DescendantsVersion();
    l.SetLocalRotation(Quaternion::Euler(20, 0, 0));
    // Again two changes with no read between them: the second must not hide the first.
    l.SetLocalRotation(Quaternion::Euler(30, 0, 0));
    EXPECT_NE(b.DescendantsVersion(), again);
}

// A listener hears of a change once until the pose is read again, from a move of the transform or of
// any ancestor; a removed one hears nothing.
TEST_F(Transforms, ListenersHearOfChangesOnceUntilThePoseIsRead) {
    // Keeps the cookies it is called with, so both the number of calls and the registration they
    // came from show.
    struct Ear : TransformListener {
        std::vector<int> heard;
        void TransformChanged(int cookie) override { heard.push_back(cookie); }
    } ear;
    auto& root = Create("root");
    auto& child = Create("child", &root.transform());
    Transform& c = child.transform();
    c.AddListener(ear, 7);
    root.transform().SetPosition({1, 0, 0});
    c.SetLocalPosition({0, 1, 0});
    root.transform().SetPosition({2, 0, 0});
    // Three moves of the child or its parent with no read between them make one call.
    EXPECT_EQ(ear.heard, std::vector<int>{7});
    ExpectNear(c.position(), {2, 1, 0});
    // The position read above makes the listener due again.
    root.transform().SetPosition({3, 0, 0});
    EXPECT_EQ(ear.heard, (std::vector<int>{7, 7}));
    (void)c.Version();
    // The pose was read just before, so the silence after the next move comes from the removal,
    // not from a change still unread.
    c.RemoveListener(ear, 7);
    root.transform().SetPosition({4, 0, 0});
    EXPECT_EQ(ear.heard.size(), 2u);
}

TEST_F(Transforms, HierarchyVersionChangesOnReparentingAndDestructionOnly) {
    auto& a = Create("a");
    auto& b = Create("b");
    auto& c = Create("c", &a.transform());
    // The counter is static, not kept per tree, so it is read after the objects are made.
    uint64_t v = Transform::HierarchyVersion();
    c.transform().SetPosition({1, 2, 3});
    c.transform().SetParent(&a.transform()); // already there
    EXPECT_EQ(Transform::HierarchyVersion(), v);
    c.transform().SetParent(&b.transform());
    EXPECT_NE(Transform::HierarchyVersion(), v);
    v = Transform::HierarchyVersion();
    scene().Destroy(c);
    Step();
    EXPECT_NE(Transform::HierarchyVersion(), v) << "a destroyed transform leaves its parent";
}

TEST_F(Transforms, LookAtAndEulerConventions) {
    auto& go = Create("a");
    // From the origin, -Z lies half a turn from the default forward, +Z.
    go.transform().LookAt({0, 0, -10});
    EXPECT_NEAR(go.transform().eulerAngles().y, 180.0f, 1e-3f);
    // Negative pitch tilts forward upwards: -90 points it at +Y.
    go.transform().SetEulerAngles({-90, 0, 0});
    ExpectNear(go.transform().forward(), Vector3::Up());
}

TEST_F(Transforms, SiblingOrderAndFind) {
    auto& p = Create("p");
    auto& a = Create("a", &p.transform());
    auto& b = Create("b", &p.transform());
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
    // The order a, b becomes b, a, so b moves from index 1 to 0.
    a.transform().SetAsLastSibling();
    EXPECT_EQ(p.transform().GetChild(0), &b.transform());
    EXPECT_EQ(p.transform().Find("a"), &a.transform());
    EXPECT_EQ(p.transform().Find("zzz"), nullptr);
}

} // namespace
