#pragma once
// What the navigation mesh is built from, and what its queries answer.
#include "engine/math/Quaternion.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// A solid box of static level geometry (a rock, a wall, a crate stack). Agents walk around it, or on
// top of it when it is low enough to step onto.
struct NavBox {
    Vector3 center;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    Quaternion rotation;
};

// A solid upright cylinder of static level geometry (a tree trunk, a tank); `base` is its bottom centre.
struct NavCylinder {
    Vector3 base;
    float radius = 0.5f;
    float height = 1.0f;
};

// The walkable ground: a height field over a rectangle of the XZ plane, plus the static solids on it.
struct NavBuildInput {
    Vector2 areaMin; // x, z
    Vector2 areaMax; // x, z
    // Ground height at (x, z); an empty function means flat ground at height 0.
    std::function<float(float x, float z)> height;
    // Spacing of the ground samples, in metres.
    float sampleSpacing = 1.0f;
    std::vector<NavBox> boxes;
    std::vector<NavCylinder> cylinders;
};

// The agents the mesh is made for, and its resolution.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f; // degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 64; // cells per tile side
    int maxObstacles = 1024;
    // Resolution of the grid that hordes share their distance maps on.
    float flowCellSize = 0.5f;
};

struct NavMeshHit {
    Vector3 position;
    float distance = kInfinity;
    bool hit = false;
};

enum class NavPathStatus { Complete, Partial, Invalid };

// Corners of a path over the mesh, from its start to its end.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vector3> corners;

    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
    float Length() const {
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            length += Vector3::Distance(corners[i - 1], corners[i]);
        return length;
    }
};

// A run-time obstacle; 0 is none.
using NavObstacleId = uint32_t;

// An XZ rectangle of the mesh that changed.
struct NavArea {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

} // namespace engine

namespace engine {

// How an agent moves.
struct NavAgentParams {
    float speed = 3.5f;         // metres per second
    float angularSpeed = 120;   // degrees per second
    float acceleration = 8;     // metres per second squared
    float stoppingDistance = 0; // stops this far from its destination
    float radius = 0.5f;        // keeps this far from other agents' bodies
    bool autoBraking = true;    // slows down to stop at the destination instead of overshooting
    bool updateRotation = true; // turns its object toward where it moves
};

} // namespace engine
