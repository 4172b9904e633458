#pragma once
// The GL 3.3 renderer of the engine's render data: instanced meshes lit by the sun with a shadow map
// and hemisphere ambient, unlit particles and line ribbons, a post-processing pass (chromatic
// aberration, vignette) and the screen UI on top.
#include "app/window/GlProgram.h"
#include "app/window/UiBatch.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Graphics.h"

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Scene;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Terrain;
class Transform;
} // namespace engine

namespace holdout::window {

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

struct FrameRenderStats {
    int drawCalls = 0;
    int instancesDrawn = 0; // mesh instances in the main pass
    int renderersCulled = 0;
    double cpuMilliseconds = 0; // culling, instance, particle and UI buffers, before any GL call
};

class GlRenderer : public engine::GraphicsDevice {
public:
    explicit GlRenderer(FontAtlas& font) : ui_(font) {}
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Throws std::runtime_error when a program does not build or a render target is incomplete.
    void Init();

    // Draws the scene into `framebuffer` (0: the window) at the given size, with the screen UI that
    // was gathered in ui() when `withUi`.
    void RenderFrame(engine::Scene* scene, int width, int height, GLuint framebuffer, bool withUi);
    bool RenderMainCamera(int width, int height, engine::Texture2D& out) override;
    // Reads the colour of `framebuffer` into an RGB image, top row first.
    static bool ReadPixels(GLuint framebuffer, int width, int height, engine::Texture2D& out);

    UiBatch& ui() { return ui_; }
    const FrameRenderStats& lastStats() const { return stats_; }
    const CameraView& lastCamera() const { return camera_; }

private:
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
        float params[4];
    };
    struct GpuMesh {
        std::weak_ptr<const engine::Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Bucket {
        const engine::Mesh* mesh = nullptr;
        std::shared_ptr<const engine::Mesh> keep;
        std::vector<Instance> opaque, transparent, shadow;
        int idleFrames = 0;
    };
    struct UnlitVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    void Gather(engine::Scene& scene, const engine::Matrix4x4& viewProj,
                const engine::Matrix4x4& lightViewProj);
    void AddInstance(const engine::MeshRenderer& r, const std::shared_ptr<const engine::Mesh>& mesh,
                     const engine::Matrix4x4& world, bool visible, bool caster);
    void GatherParticles(const std::vector<const engine::ParticleSystem*>& systems);
    void GatherTerrains(const std::vector<const engine::Terrain*>& terrains);
    void GatherLines(engine::Scene& scene);
    // Particle systems and physics terrains: found by walking the active objects.
    void CollectUnregistered(const engine::Transform& t);
    GpuMesh& Upload(const std::shared_ptr<const engine::Mesh>& mesh);
    void DrawBuckets(int pass);
    void EnsureTarget(Target& t, int width, int height);
    // Forgets batches and GPU meshes that nothing has drawn for a while.
    void Purge();
    void ReleaseTarget(Target& t);

    UiBatch ui_;
    GlProgram lit_, shadow_, unlit_, post_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    GLuint instanceVbo_ = 0, unlitVao_ = 0, unlitVbo_ = 0, postVao_ = 0;
    Target scene_, capture_;
    std::unordered_map<uint64_t, GpuMesh> gpuMeshes_;
    std::unordered_map<uint64_t, Bucket> buckets_;
    std::vector<Instance> upload_;
    std::vector<UnlitVertex> unlitVertices_;
    struct TerrainMesh {
        int samplesX = 0, samplesZ = 0;
        float cellSize = 0;
        engine::Vector3 origin;
        std::shared_ptr<const engine::Mesh> mesh;
        bool used = false;
    };
    std::unordered_map<uint64_t, TerrainMesh> terrainMeshes_;
    std::vector<const engine::ParticleSystem*> particles_;
    std::vector<const engine::Terrain*> terrains_;
    CameraView camera_;
    engine::Vector3 sunDirection_;
    FrameRenderStats stats_;
};

} // namespace holdout::window
