/*
 * Builds one game object with one collider per call, on top of the scene fixture, so that a test
 * can lay out its world in a few lines. The builders return references to components that live in
 * the scene, and tests go on using them while adding more objects. Sizes are set after the
 * component is added, so queries depend on the world noticing such changes.
 */
#pragma once
// Builders for collision-world tests.
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Terrain.h"
#include "tests/support/SceneFixture.h"

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

class PhysicsFixture : public testing_support::SceneFixture {
public:
    PhysicsWorld& world() { return scene().Service<PhysicsWorld>(); }

    SphereCollider& Sphere(Vector3 at, float radius, int layer = 0, std::string name = "sphere") {
        GameObject& go = Create(name);
        go.SetLayer(layer);
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<SphereCollider>();
        c.SetRadius(radius);
        return c;
    }
    BoxCollider& Box(Vector3 at, Vector3 size, Quaternion rotation = Quaternion::Identity(), int layer = 0,
                     std::string name = "box") {
        GameObject& go = Create(name);
        go.SetLayer(layer);
        go.transform().SetPositionAndRotation(at, rotation);
        auto& c = go.AddComponent<BoxCollider>();
        c.SetSize(size);
        return c;
    }
    // `height` includes both round caps: radius 0.5 and height 4 reach 2 m either way from the
    // centre. Direction 1 lies along Y and 2 along Z. There is no layer parameter, so a caller
    // sets the layer on the game object.
    CapsuleCollider& Capsule(Vector3 at, float radius, float height, int direction = 1,
                             std::string name = "capsule") {
        GameObject& go = Create(name);
        go.transform().SetPosition(at);
        auto& c = go.AddComponent<CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(height);
        c.SetDirection(direction);
        return c;
    }
    // Heights rise along X by `slope` metres per metre.
    TerrainCollider& Ground(Vector3 origin, int samples, float cell, float slope = 0,
                            std::string name = "ground") {
        GameObject& go = Create(name);
        go.SetTag("Terrain");
        go.transform().SetPosition(origin);
        auto& t = go.AddComponent<Terrain>();
        std::vector<float> h(static_cast<size_t>(samples) * samples);
        // Row j runs along Z and column i along X, starting from the corner at `origin`, not the
        // centre: Ground({-10, 0, -10}, 21, 1) covers -10 to 10 on both axes.
        for (int j = 0; j < samples; ++j)
            for (int i = 0; i < samples; ++i)
                h[static_cast<size_t>(j) * samples + i] = slope * i * cell;
        // The heights go in before the collider is added, so the collider starts with a filled
        // terrain.
        t.SetHeights(samples, samples, cell, std::move(h));
        return go.AddComponent<TerrainCollider>();
    }
};

} // namespace physics_test
