// The grid's answers against a plain loop over every collider, on a scene of mixed shapes and sizes
// (many spanning several cells, some beyond the grid's wrap), triggers and layers, before and after
// colliders move, change size and layer and are switched off.
#include "PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace physics_test {
namespace {

class GridCrossCheckTest : public PhysicsFixture {
protected:
    std::vector<Collider*> all;
    std::mt19937 rng{77};

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Vector3 Point(float half) { return {Uniform(-half, half), Uniform(-2, 4), Uniform(-half, half)}; }

    void Build(int count) {
        for (int i = 0; i < count; ++i) {
            const int kind = i % 4;
            const int layer = i % 3;
            Collider* c = nullptr;
            const Vector3 at = i % 50 == 0 ? Point(60) + Vector3{640, 0, 0} : Point(60);
            if (kind == 0 || kind == 1) {
                c = &Sphere(at, kind == 0 ? Uniform(0.1f, 1) : Uniform(1, 9), layer);
            } else if (kind == 2) {
                c = &Box(at, {Uniform(0.2f, 14), Uniform(0.2f, 4), Uniform(0.2f, 14)},
                         Quaternion::Euler(0, Uniform(0, 90), 0), layer);
            } else {
                CapsuleCollider& cap = Capsule(at, Uniform(0.2f, 1.5f), Uniform(1, 12), i % 3);
                cap.gameObject().SetLayer(layer);
                c = &cap;
            }
            if (i % 7 == 0) c->SetIsTrigger(true);
            all.push_back(c);
        }
    }

    std::vector<Collider*> ReferenceOverlap(Vector3 centre, float radius, LayerMask mask,
                                            QueryTriggers triggers) const {
        std::vector<Collider*> out;
        for (Collider* c : all) {
            if (!c->registered() || (c->isTrigger() && triggers == QueryTriggers::Ignore) ||
                !mask.Contains(c->gameObject().layer()))
                continue;
            const WorldShape& s = c->shape();
            bool touches;
            if (s.type == ShapeType::Sphere) {
                touches = (s.a - centre).Magnitude() <= s.radius + radius;
            } else {
                Contact contact;
                touches = SegmentContact(s, centre, centre, radius, 1e-5f, contact);
            }
            if (touches) out.push_back(c);
        }
        std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
        return out;
    }

    // Nearest hit of a ray (or a sphere swept along it) by a loop over every collider on the mask's
    // layers; ties to the one created first.
    Collider* ReferenceRay(Vector3 origin, Vector3 dir, float length, float& distance, float radius = 0,
                           LayerMask mask = LayerMask::All()) const {
        Collider* best = nullptr;
        distance = length;
        for (Collider* c : all) {
            float t;
            Vector3 n, p;
            if (!c->registered() || !mask.Contains(c->gameObject().layer())) continue;
            if (radius > 0 ? !SweepSphere(c->shape(), origin, dir, radius, length, t, n, p)
                           : !RayShape(c->shape(), origin, dir, length, t, n))
                continue;
            if (!best || t < distance || (t == distance && c->serial() < best->serial()))
                best = c, distance = t;
        }
        return best;
    }

    void CompareQueries(int queries) {
        std::vector<Collider*> found;
        for (int q = 0; q < queries; ++q) {
            const Vector3 centre = q % 40 == 0 ? Point(60) + Vector3{640, 0, 0} : Point(70);
            const float radius = q % 10 == 0 ? Uniform(10, 40) : Uniform(0, 6);
            const LayerMask mask = q % 3 == 0 ? LayerMask::All() : LayerMask{1u << (q % 3) | 1u};
            const QueryTriggers triggers = q % 2 ? QueryTriggers::Ignore : QueryTriggers::Collide;
            world().OverlapSphere(centre, radius, found, mask, triggers);
            ASSERT_EQ(found, ReferenceOverlap(centre, radius, mask, triggers))
                << "query " << q << " at " << centre.x << ", " << centre.y << ", " << centre.z << " radius "
                << radius;
            EXPECT_EQ(world().CheckSphere(centre, radius, mask, triggers), !found.empty()) << "query " << q;

            const float angle = Uniform(0, 2 * kPi);
            const Vector3 dir = Vector3{std::sin(angle), Uniform(-0.3f, 0.3f), std::cos(angle)}.Normalized();
            const float length = Uniform(1, 90);
            float expected = 0;
            Collider* nearest = ReferenceRay(centre, dir, length, expected);
            RaycastHit hit;
            const bool got = world().Raycast(centre, dir, hit, length);
            ASSERT_EQ(got, nearest != nullptr) << "ray " << q;
            if (got) {
                EXPECT_EQ(hit.collider.Get(), nearest) << "ray " << q;
                EXPECT_NEAR(hit.distance, expected, 1e-4f) << "ray " << q;
            }
            // The same ray on the query's layers, and a sphere swept along it.
            const float sweep = q % 4 == 0 ? 0 : Uniform(0.1f, 1.5f);
            nearest = ReferenceRay(centre, dir, length, expected, sweep, mask);
            const bool masked = sweep > 0 ? world().SphereCast(centre, sweep, dir, hit, length, mask)
                                          : world().Raycast(centre, dir, hit, length, mask);
            ASSERT_EQ(masked, nearest != nullptr) << "masked cast " << q;
            if (masked) {
                EXPECT_EQ(hit.collider.Get(), nearest) << "masked cast " << q;
                // A sweep's distance is solved within a bound that differs between the two: a few
                // parts in a hundred thousand.
                EXPECT_NEAR(hit.distance, expected, 1e-4f + 3e-5f * expected) << "masked cast " << q;
            }
        }
    }
};

TEST_F(GridCrossCheckTest, OverlapsAndRaysMatchALoopOverEveryCollider) {
    Build(600);
    CompareQueries(400);
}

TEST_F(GridCrossCheckTest, AnswersStayRightAfterCollidersMoveGrowAndSwitchOff) {
    Build(600);
    Step();
    for (size_t i = 0; i < all.size(); ++i) {
        Collider* c = all[i];
        if (i % 3 == 0) c->transform().SetPosition(Point(60));
        if (i % 5 == 0) c->transform().SetRotation(Quaternion::Euler(Uniform(0, 90), Uniform(0, 90), 0));
        if (i % 11 == 0) {
            if (auto* s = dynamic_cast<SphereCollider*>(c)) s->SetRadius(Uniform(0, 12));
        }
        if (i % 13 == 0) c->SetEnabled(false);
        if (i % 17 == 0) c->SetIsTrigger(!c->isTrigger());
        // On another layer where it stands (a cell passes by queries for layers it holds none of).
        if (i % 7 == 1) c->gameObject().SetLayer(2 - c->gameObject().layer());
    }
    CompareQueries(400);
    Step();
    for (size_t i = 0; i < all.size(); i += 13)
        all[i]->SetEnabled(true);
    CompareQueries(200);
}

} // namespace
} // namespace physics_test
