#pragma once
// The GL 3.3 renderer of the engine's render data: instanced meshes lit by the sun with a shadow map
// and hemisphere ambient, instanced particles, unlit line ribbons, a post-processing pass (chromatic
// aberration, vignette) and the screen UI on top.
#include "app/window/FrameBuilder.h"
#include "app/window/FrameStats.h"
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
class RenderTexture;
} // namespace engine

namespace holdout::window {

class GlRenderer : public engine::GraphicsDevice {
public:
    explicit GlRenderer(FontAtlas& font) : ui_(font) {}
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Throws std::runtime_error when a program does not build or a render target is incomplete.
    void Init();

    // Draws the scene into `framebuffer` (0: the window) at the given size, with the screen UI that
    // was gathered in ui() when `withUi`; `beside` is handed to the frame builder (it fills ui()).
    void RenderFrame(engine::Scene* scene, int width, int height, GLuint framebuffer, bool withUi,
                     const FrameBuilder::Beside& beside = {});
    bool RenderMainCamera(int width, int height, engine::Texture2D& out) override;
    // Reads the colour of `framebuffer` into an RGB image, top row first.
    static bool ReadPixels(GLuint framebuffer, int width, int height, engine::Texture2D& out);

    UiBatch& ui() { return ui_; }
    const FrameRenderStats& lastStats() const { return stats_; }
    const CameraView& lastCamera() const { return builder_.setup().camera; }

private:
    struct GpuMesh {
        std::weak_ptr<const engine::Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

    GpuMesh& Upload(const std::shared_ptr<const engine::Mesh>& mesh);
    void DrawBuckets(FrameBuilder& builder, int pass);
    void DrawParticles(FrameBuilder& builder, const FrameSetup& frame);
    // The shadow and scene passes of what `builder` gathered, into `into`, cleared to `clear`.
    void DrawWorld(FrameBuilder& builder, engine::Scene* scene, GLuint into, int width, int height,
                   engine::Color clear);
    // Every enabled off-screen camera of the scene into its target texture.
    void RenderTargets(engine::Scene* scene);
    GLuint TextureOf(const engine::RenderTexture* texture) const;
    void EnsureTarget(Target& t, int width, int height);
    // Forgets GPU meshes that no batch holds any more.
    void Purge();
    void ReleaseTarget(Target& t);

    UiBatch ui_;
    FrameBuilder builder_;
    GlProgram lit_, shadow_, unlit_, particle_, post_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    GLuint instanceVbo_ = 0, unlitVao_ = 0, unlitVbo_ = 0, postVao_ = 0, particleVao_ = 0, particleVbo_ = 0;
    Target scene_, capture_, backdrop_;
    // Off-screen cameras' targets by texture id, and the builder that gathers their views.
    struct Offscreen {
        std::weak_ptr<const engine::RenderTexture> source;
        Target target;
        bool used = false;
    };
    std::unordered_map<uint64_t, Offscreen> offscreen_;
    FrameBuilder offscreenBuilder_{0};
    std::unordered_map<uint64_t, GpuMesh> gpuMeshes_;
    FrameRenderStats stats_;
};

} // namespace holdout::window
