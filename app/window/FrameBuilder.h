#pragma once
// The renderer's CPU half, with no GL: resolves the camera and the sun, poses and culls the scene's
// models against the view and the shadow box fitted to it, and fills per-mesh instance lists, particle
// billboards and line ribbons for the GL half to upload. Instances of one mesh share one draw call per
// pass, so the number of draw calls follows the number of distinct meshes, not the number of creatures.
// A model (the parts below one template copy or one root) that keeps its shape is judged by one sphere,
// so a horde standing off-screen costs a test per creature, not per part. Models are posed and judged on
// the calling thread; the parts of those in sight are gathered in runs shared out to a few workers, and
// the runs are put together in model order, so the lists come out the same with any number of workers.
#include "app/window/ModelPoser.h"
#include "app/window/WorkerPool.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Animator;
class Scene;
class Mesh;
class MeshRenderer;
class RenderRegistry;
class Terrain;
class Transform;
} // namespace engine

namespace holdout::window {

inline constexpr int kShadowSize = 2048;
inline constexpr float kShadowHalfExtent = 36.0f;
inline constexpr float kShadowDepth = 160.0f;
// The ground band the shadow box is fitted to, and how far along a view ray that misses it the box reaches.
inline constexpr float kShadowGroundLow = -1.0f;
inline constexpr float kShadowGroundHigh = 8.0f;
inline constexpr float kShadowReach = 90.0f;
// A model out of view is looked at part by part again at least every this many frames.
inline constexpr int kModelRecheckFrames = 30;
// Parts are shared out to workers in runs of at least this many.
inline constexpr int kPartsPerRun = 128;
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

// The cross-section of the shadow box in the light's frame (x: left/right, y: bottom/top), fitted to
// what the camera sees of the ground and at most kShadowHalfExtent either side of the light's origin.
struct ShadowBox {
    float left, right, bottom, top;
};
ShadowBox FitShadowBox(const CameraView& camera, float aspect, const engine::Matrix4x4& lightView);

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

// A spot light in view: a flashlight, a lamp.
struct SpotLightView {
    engine::Vector3 position;
    engine::Vector3 direction; // the way it shines
    engine::Color color;       // times its intensity
    float range = 1;
    float cosOuter = 0.9f, cosInner = 0.95f; // of the cone's half angle, and of the start of its soft edge
};
inline constexpr int kMaxSpotLights = 4;

struct Sight; // the view and shadow volumes of a frame (FrameBuilder.cpp)

struct FrameSetup {
    CameraView camera;
    float aspect = 1;
    engine::Matrix4x4 viewProj, lightViewProj;
    engine::Vector3 sunDirection;
    engine::Color sunColor;
    bool shadows = true;
    std::vector<PointLightView> pointLights; // at most kMaxPointLights, nearest the view's centre first
    std::vector<SpotLightView> spotLights;   // at most kMaxSpotLights, likewise
    engine::PostProcessState post;
};

class FrameBuilder {
public:
    // `workers`: the threads that help gather the parts; 0 gathers on the calling thread alone.
    explicit FrameBuilder(int workers = WorkerPool::DefaultWorkers());

    // Work done beside the gathering, such as the UI: `prepare` runs on the calling thread once every model
    // is posed, then `draw` on one of the threads while the parts are gathered. `draw` must leave the
    // models and their transforms alone, and may read the transforms that `prepare` brought up to date.
    struct Beside {
        std::function<void()> prepare, draw;
    };
    void Build(engine::Scene* scene, int width, int height, const Beside& beside = {});
    // The same for another camera than the main one (an off-screen camera), drawing only the models,
    // grounds, particles and lines on the layers of `layerMask`.
    void BuildView(engine::Scene* scene, int width, int height, const CameraView& view, uint32_t layerMask);

    const FrameSetup& setup() const { return setup_; }
    // By mesh id.
    std::unordered_map<uint64_t, Bucket>& buckets() { return main_.buckets; }
    const std::vector<UnlitVertex>& unlit() const { return unlitVertices_; }
    // The live particles of the enabled systems, simulated before the frame (SimulateParticles).
    const std::vector<engine::ParticleInstance>& particles() const { return particleInstances_; }
    int instancesDrawn() const { return instancesDrawn_; }
    int renderersCulled() const { return renderersCulled_; }
    int shadowCasters() const { return shadowCasters_; }
    double cpuMilliseconds() const { return cpuMilliseconds_; }
    // Forgets batches that nothing has filled for a while.
    void Purge();

private:
    // Sorts the registry's renderers into models: the parts below one template copy or one root.
    void GroupModels(const engine::RenderRegistry& registry);
    // The model whose root this is, or -1.
    int ModelAt(const engine::Transform& root) const;
    // Poses the models marked in posing_ (at `poseTime`) as it comes to them.
    void Gather(const Sight& sight, double poseTime, const Beside& beside);

    // Instance lists by mesh, with what went into them.
    struct BucketSet {
        std::unordered_map<uint64_t, Bucket> buckets;
        Bucket* last = nullptr; // the bucket of lastMeshId, until a bucket is erased
        uint64_t lastMeshId = 0;
        int drawn = 0, culled = 0, casters = 0;
        void Clear();
        Bucket& Of(const std::shared_ptr<const engine::Mesh>& mesh);
        void Add(const engine::MeshRenderer& r, const engine::Matrix4x4& world,
                 const engine::Material::Appearance& look, bool visible, bool caster);
        // Appends another set's lists to these, mesh by mesh.
        void Append(BucketSet& other);
        void Purge();
    };
    // A part whose material changed since it was last read: added on the calling thread after the runs.
    struct Deferred {
        const engine::MeshRenderer* renderer;
        bool visible, caster;
    };
    // A run of models in sight, gathered on one thread.
    struct Run {
        uint32_t begin = 0, end = 0; // in inSight_
        BucketSet set;
        std::vector<Deferred> deferred;
    };
    struct InSight {
        uint32_t model;
        float scale;
        engine::Vector3 origin;
    };
    void GatherRun(uint32_t begin, uint32_t end, const Sight& sight, BucketSet& into,
                   std::vector<Deferred>& deferred);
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

    struct Model {
        const engine::Transform* root = nullptr;
        uint32_t first = 0, count = 0; // its parts in parts_
        float reach = -1; // in the root's units, from it to the far side of its farthest part; < 0: not known
        uint64_t shape = 0; // the root's descendants version when the reach was taken
    };

    bool InMask(int layer) const { return layerMask_ == ~0u || (layerMask_ >> (layer & 31) & 1u) != 0; }

    FrameSetup setup_;
    const CameraView* viewOverride_ = nullptr;
    uint32_t layerMask_ = ~0u;
    std::vector<Model> models_;
    std::vector<const engine::MeshRenderer*> parts_, grounds_;
    // The first material of every part, read on the calling thread each frame before the runs.
    std::vector<std::shared_ptr<engine::Material>> materials_;
    std::vector<InSight> inSight_; // the models to gather part by part this frame, in order
    std::vector<std::pair<const engine::Transform*, uint32_t>> roots_; // model by root, sorted by address
    uint64_t groupedRegistry_ = 0, groupedHierarchy_ = 0, frame_ = 0;
    CameraView camera_;
    engine::Vector3 sunDirection_;
    BucketSet main_;
    std::vector<Run> runs_;
    std::vector<Deferred> deferred_;
    WorkerPool workers_;
    bool sharedOut_ = false; // whether the last frame's parts went to the workers
    std::unordered_map<uint64_t, TerrainMesh> terrainMeshes_;
    std::vector<const engine::ParticleSystem*> particles_;
    std::vector<const engine::Terrain*> terrains_;
    std::vector<const engine::Animator*> posing_; // by model: the animator to pose before gathering it
    ModelPoser poser_;
    std::vector<UnlitVertex> unlitVertices_;
    std::vector<engine::ParticleInstance> particleInstances_;
    int instancesDrawn_ = 0, renderersCulled_ = 0, shadowCasters_ = 0;
    double cpuMilliseconds_ = 0;
};

} // namespace holdout::window
