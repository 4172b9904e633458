#pragma once
// The renderer's CPU half, with no GL: resolves the camera and the sun, culls the scene's renderers
// against the view and the shadow box, and fills per-mesh instance lists, particle billboards and
// line ribbons for the GL half to upload. Instances of one mesh share one draw call per pass, so the
// number of draw calls follows the number of distinct meshes, not the number of creatures.
#include "app/window/ModelPoser.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/PostProcessVolume.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Animator;
class Scene;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Terrain;
class Transform;
} // namespace engine

namespace holdout::window {

inline constexpr int kShadowSize = 2048;
inline constexpr float kShadowHalfExtent = 36.0f;
inline constexpr float kShadowDepth = 160.0f;
inline constexpr engine::Color kSky = engine::Color::Hex(0xa9c3d6);

struct CameraView {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float fieldOfView = 40.0f;
    float nearClip = 0.3f;
    float farClip = 250.0f;
};

// The fixed top-down pose used while the scene has no camera.
CameraView DefaultCameraView();
// The main camera's view, or the default one.
CameraView ResolveCamera(engine::Scene* scene);
engine::Matrix4x4 ViewProjection(const CameraView& camera, float aspect);

// One mesh instance as the lit shaders read it.
struct Instance {
    float model[16];
    float color[4];
    float emission[4];
    float params[4]; // x: cut height, y: receives shadows
};

struct Bucket {
    std::shared_ptr<const engine::Mesh> mesh;
    std::vector<Instance> opaque, transparent, shadow;
    int idleFrames = 0;
};

struct UnlitVertex {
    float x, y, z, u, v, r, g, b, a;
};

// A point light in view: muzzle flashes, lamps.
struct PointLightView {
    engine::Vector3 position;
    engine::Color color; // times its intensity
    float range = 1;
};
inline constexpr int kMaxPointLights = 8;

struct Frustum; // the six planes of a view volume (FrameBuilder.cpp)

struct FrameSetup {
    CameraView camera;
    float aspect = 1;
    engine::Matrix4x4 viewProj, lightViewProj;
    engine::Vector3 sunDirection;
    engine::Color sunColor;
    bool shadows = true;
    std::vector<PointLightView> pointLights; // at most kMaxPointLights, nearest the view's centre first
    engine::PostProcessState post;
};

class FrameBuilder {
public:
    void Build(engine::Scene* scene, int width, int height);

    const FrameSetup& setup() const { return setup_; }
    // By mesh id.
    std::unordered_map<uint64_t, Bucket>& buckets() { return buckets_; }
    const std::vector<UnlitVertex>& unlit() const { return unlitVertices_; }
    int instancesDrawn() const { return instancesDrawn_; }
    int renderersCulled() const { return renderersCulled_; }
    double cpuMilliseconds() const { return cpuMilliseconds_; }
    // Forgets batches that nothing has filled for a while.
    void Purge();

private:
    void Gather(engine::Scene& scene, const Frustum& view, const Frustum& light);
    void AddInstance(const engine::MeshRenderer& r, const std::shared_ptr<const engine::Mesh>& mesh,
                     const engine::Matrix4x4& world, bool visible, bool caster);
    void GatherParticles(const std::vector<const engine::ParticleSystem*>& systems);
    void GatherTerrains(const std::vector<const engine::Terrain*>& terrains);
    void GatherLines(engine::Scene& scene);
    // Particle systems, physics terrains and animators: found by walking the active objects.

    struct TerrainMesh {
        int samplesX = 0, samplesZ = 0;
        float cellSize = 0;
        engine::Vector3 origin;
        std::shared_ptr<const engine::Mesh> mesh;
        bool used = false;
    };

    FrameSetup setup_;
    CameraView camera_;
    engine::Vector3 sunDirection_;
    std::unordered_map<uint64_t, Bucket> buckets_;
    Bucket* lastBucket_ = nullptr; // the bucket of lastMeshId_, valid for one Gather
    uint64_t lastMeshId_ = 0;
    std::unordered_map<uint64_t, TerrainMesh> terrainMeshes_;
    std::vector<const engine::ParticleSystem*> particles_;
    std::vector<const engine::Terrain*> terrains_;
    std::vector<const engine::Animator*> animators_;
    ModelPoser poser_;
    std::vector<UnlitVertex> unlitVertices_;
    int instancesDrawn_ = 0, renderersCulled_ = 0;
    double cpuMilliseconds_ = 0;
};

} // namespace holdout::window
