/*
 * Draws the scene with OpenGL from the lists a FrameBuilder prepares on the CPU. RenderFrame first
 * renders cameras that have a target texture, then builds the main view, draws it into an
 * off-screen target, and puts it through the post pass into the destination, with the UI on top.
 * DrawWorld holds the passes both kinds of view share, and they also share one shadow map, so each
 * view must be built and drawn before the next. Mesh geometry stays on the GPU by mesh id until
 * Purge drops it, while instance data is sent again for each draw. Init must come before any
 * drawing.
 */
#include "app/window/GlRenderer.h"

#include "app/window/Shaders.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace holdout::window {
namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::Vector3;

} // namespace

// The GL context must still be current here. GL ignores the name 0 in these delete calls, so a
// renderer whose Init did not finish can be destroyed as well.
GlRenderer::~GlRenderer() {
    for (auto& [id, m] : gpuMeshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    ReleaseTarget(scene_);
    ReleaseTarget(capture_);
    ReleaseTarget(backdrop_);
    for (auto& [id, t] : offscreen_) ReleaseTarget(t.target);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    GLuint buffers[] = {instanceVbo_, unlitVbo_, particleVbo_};
    glDeleteBuffers(3, buffers);
    GLuint arrays[] = {unlitVao_, postVao_, particleVao_};
    glDeleteVertexArrays(3, arrays);
    // Another device may have been registered since; only this renderer's own registration is
    // taken back.
    if (engine::Graphics::Device() == this) engine::Graphics::SetDevice(nullptr);
}

void GlRenderer::Init() {
    lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment);
    shadow_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    unlit_.Build("unlit", shaders::kUnlitVertex, shaders::kUnlitFragment);
    particle_.Build("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    post_.Build("post", shaders::kPostVertex, shaders::kPostFragment);
    ui_.Init();

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup now yields the result of "reference <= stored depth" instead of the depth itself.
    // With linear filtering the driver can blend the results of neighbouring texels, which softens
    // shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour output and read-back are switched off; some GL
    // versions would otherwise report the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the shadow map render target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &unlitVao_);
    glGenBuffers(1, &unlitVbo_);
    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
    // Nine floats make a stride of 36 bytes, with position at 0, texture coordinates at 12 and
    // colour at 20. Each pointer call records the buffer bound at that moment, so unlitVbo_ has to
    // be bound before them.
    const GLsizei stride = sizeof(UnlitVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UnlitVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UnlitVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UnlitVertex, r)));
    // Left without attributes: the post pass draws three vertices with no buffer behind them, but
    // a core GL context still wants a vertex array bound for a draw.
    glGenVertexArrays(1, &postVao_);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const GLsizei particleStride = sizeof(engine::ParticleInstance);
    const size_t particleOffsets[3] = {offsetof(engine::ParticleInstance, position),
                                       offsetof(engine::ParticleInstance, axis),
                                       offsetof(engine::ParticleInstance, color)};
    // Each slot reads four floats from its offset, so each of the three named fields must start a
    // run of four floats in ParticleInstance. The divisor of 1 moves on once per particle, not per
    // vertex.
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, particleStride, reinterpret_cast<void*>(particleOffsets[i]));
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);

    // Registered last, so if a shader or the shadow target throws above, no half-built renderer
    // becomes the device.
    engine::Graphics::SetDevice(this);
}

// Makes the target match the size, and returns at once if it already does. On a change of size the
// old picture is lost. A rebuild leaves framebuffer 0 bound, so callers bind the framebuffer they
// want afterwards.
void GlRenderer::EnsureTarget(Target& t, int width, int height) {
    if (t.fbo && t.width == width && t.height == height) return;
    ReleaseTarget(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " render target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::ReleaseTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Zeroed names make a second release harmless and make the next EnsureTarget build the target
    // anew.
    t = Target{};
}

// Sends a mesh's geometry on the first sight of its id and returns the stored copy from then on,
// so later changes to a mesh under the same id would not reach the GPU.
GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto [it, fresh] = gpuMeshes_.try_emplace(mesh->id());
    GpuMesh& g = it->second;
    if (!fresh) return g;
    // A weak reference: the GPU copy does not keep the mesh alive, and Purge can tell when it is
    // gone.
    g.source = mesh;
    g.indexCount = static_cast<GLsizei>(mesh->indices().size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(engine::MeshVertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(engine::MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(engine::MeshVertex, color)));
    // The index buffer binding is part of the vertex array's state, so it must be made while g.vao
    // is bound. The vertex array is unbound only after this, which keeps the binding in it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Slots 3 to 9 advance once per instance: 3 to 6 for the matrix, then colour, emission and
    // params. Their pointers are set in DrawBuckets, just before each draw.
    for (int i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(3 + i));
        glVertexAttribDivisor(static_cast<GLuint>(3 + i), 1);
    }
    glBindVertexArray(0);
    return g;
}

// Draws one pass with one instanced call per mesh that has entries in it, so 200 instances of a
// mesh cost the same single call as one. The caller must already have set the program with its
// uniforms, the target, and the blend, cull and depth state.
void GlRenderer::DrawBuckets(FrameBuilder& builder, int pass) {
    // pass 0: shadow casters, 1: opaque, 2: transparent
    for (auto& [id, b] : builder.buckets()) {
        std::vector<Instance>& list = pass == 0 ? b.shadow : pass == 1 ? b.opaque : b.transparent;
        if (list.empty()) continue;
        GpuMesh& g = Upload(b.mesh);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // All buckets share this one buffer. Giving it a new store each time, instead of writing
        // over the old one, lets draws already queued go on reading their own data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        const GLsizei stride = sizeof(Instance);
        // A mat4 attribute takes four slots, one per group of four floats: offsets 0, 16, 32 and
        // 48. Colour follows at 64, emission at 80 and params at 96, in a stride of 112 bytes, so
        // a change to Instance has to be matched here and in the shaders.
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(static_cast<GLuint>(3 + i), 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(Instance, model) +
                                                          sizeof(float) * 4 * static_cast<size_t>(i)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, emission)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Instance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

// Draws the view that `b` was last built for: shadow map, opaque meshes, transparent meshes,
// particles, then lines. It sets the depth, blend and cull state it depends on, since the post
// pass before it may have left other values.
void GlRenderer::DrawWorld(FrameBuilder& b, engine::Scene* scene, GLuint into, int width, int height,
                           engine::Color clear) {
    const FrameSetup& frame = b.setup();
    const Matrix4x4& viewProj = frame.viewProj;
    const Matrix4x4& lightViewProj = frame.lightViewProj;
    const CameraView& camera_ = frame.camera;
    const Vector3 sunDirection_ = frame.sunDirection;
    const Color sunColor = frame.sunColor;
    const bool shadows = frame.shadows;
    // Shadow pass.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask, so with writes off the depth clears below would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // Cleared even when no shadows are drawn: the map then holds the far depth, against which the
    // LEQUAL comparison passes, instead of shadows left by the previous view.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (shadows && scene) {
        // Both sides of a caster go into the map, so open or single-sided meshes cast shadows from
        // either side.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep slopes, so that lit surfaces
        // do not shadow themselves through rounding. Larger values detach shadows from their
        // casters.
        glPolygonOffset(1.5f, 2.0f);
        shadow_.Use();
        glUniformMatrix4fv(shadow_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
        DrawBuckets(b, 0);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Scene pass into the off-screen target.
    glBindFramebuffer(GL_FRAMEBUFFER, into);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Meshes wind counter-clockwise seen from outside in a left-handed world, which the projection
    // turns clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    lit_.Use();
    glUniformMatrix4fv(lit_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(lit_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    glUniform3f(lit_.Uniform("uSunDirection"), sunDirection_.x, sunDirection_.y, sunDirection_.z);
    glUniform3f(lit_.Uniform("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
    // The ambient setting counts for half: an intensity of 1.2 scales the sky and ground colours
    // by 0.6.
    const float ambient = engine::RenderSettings::ambientIntensity() * 0.5f;
    const Color sky = engine::RenderSettings::ambientSkyColor() * ambient;
    const Color ground = engine::RenderSettings::ambientGroundColor() * ambient;
    glUniform3f(lit_.Uniform("uAmbientSky"), sky.r, sky.g, sky.b);
    glUniform3f(lit_.Uniform("uAmbientGround"), ground.r, ground.g, ground.b);
    glUniform1f(lit_.Uniform("uShadowTexel"), 1.0f / kShadowSize);
    glUniform3f(lit_.Uniform("uCameraPosition"), camera_.position.x, camera_.position.y, camera_.position.z);
    {
        const Color fogColor = engine::RenderSettings::fogColor();
        const float start = engine::RenderSettings::fogStart(), end = engine::RenderSettings::fogEnd();
        glUniform3f(lit_.Uniform("uFogColor"), fogColor.r, fogColor.g, fogColor.b);
        // A negative start or end means "take it from the camera": with a far clip of 250 the fog
        // starts at 87.5 and ends at 250. Fog that is switched off is sent as density 0.
        glUniform3f(lit_.Uniform("uFogRange"), start < 0 ? camera_.farClip * 0.35f : start,
                    end < 0 ? camera_.farClip : end,
                    engine::RenderSettings::fog() ? engine::RenderSettings::fogDensity() : 0.0f);
    }
    // The number is a texture unit and must match the GL_TEXTURE1 that the shadow map is bound to
    // further down.
    glUniform1i(lit_.Uniform("uShadowMap"), 1);
    {
        // Whole arrays are sent, with zeros past `count`, so no light from an earlier frame or
        // view lingers in the uniforms. Light 2 fills floats 6 to 8 of the position and colour
        // arrays.
        float positions[3 * kMaxPointLights] = {}, colors[3 * kMaxPointLights] = {}, ranges[kMaxPointLights] = {};
        const int count = static_cast<int>(std::min<size_t>(frame.pointLights.size(), kMaxPointLights));
        for (int i = 0; i < count; ++i) {
            const PointLightView& p = frame.pointLights[static_cast<size_t>(i)];
            positions[3 * i] = p.position.x, positions[3 * i + 1] = p.position.y, positions[3 * i + 2] = p.position.z;
            colors[3 * i] = p.color.r, colors[3 * i + 1] = p.color.g, colors[3 * i + 2] = p.color.b;
            ranges[i] = p.range;
        }
        glUniform1i(lit_.Uniform("uPointCount"), count);
        glUniform3fv(lit_.Uniform("uPointPosition"), kMaxPointLights, positions);
        glUniform3fv(lit_.Uniform("uPointColor"), kMaxPointLights, colors);
        glUniform1fv(lit_.Uniform("uPointRange"), kMaxPointLights, ranges);
    }
    {
        float positions[3 * kMaxSpotLights] = {}, directions[3 * kMaxSpotLights] = {}, colors[3 * kMaxSpotLights] = {},
              shapes[3 * kMaxSpotLights] = {};
        const int count = static_cast<int>(std::min<size_t>(frame.spotLights.size(), kMaxSpotLights));
        for (int i = 0; i < count; ++i) {
            const SpotLightView& s = frame.spotLights[static_cast<size_t>(i)];
            // Row k of this table goes to array k below, three floats per light. The last row
            // packs range, outer and inner cosine into one vector, so the outer cosine of spot 1
            // lands in shapes[4].
            const float* values[4][3] = {{&s.position.x, &s.position.y, &s.position.z},
                                         {&s.direction.x, &s.direction.y, &s.direction.z},
                                         {&s.color.r, &s.color.g, &s.color.b},
                                         {&s.range, &s.cosOuter, &s.cosInner}};
            float* into[4] = {positions, directions, colors, shapes};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c) into[k][3 * i + c] = *values[k][c];
        }
        glUniform1i(lit_.Uniform("uSpotCount"), count);
        glUniform3fv(lit_.Uniform("uSpotPosition"), kMaxSpotLights, positions);
        glUniform3fv(lit_.Uniform("uSpotDirection"), kMaxSpotLights, directions);
        glUniform3fv(lit_.Uniform("uSpotColor"), kMaxSpotLights, colors);
        glUniform3fv(lit_.Uniform("uSpotShape"), kMaxSpotLights, shapes);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // Back to unit 0, so later texture binds do not replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    DrawBuckets(b, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces still test against the depth of the opaque ones and stay hidden behind
    // them, but they write none, so one does not cut out another drawn after it. This is why the
    // opaque pass must come first.
    glDepthMask(GL_FALSE);
    DrawBuckets(b, 2);
    // Particles and lines are flat and may turn either side to the camera, so neither side may be
    // culled.
    glDisable(GL_CULL_FACE);
    DrawParticles(b, frame);
    if (!b.unlit().empty()) {
        unlit_.Use();
        glUniformMatrix4fv(unlit_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
        glBindVertexArray(unlitVao_);
        glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.unlit().size() * sizeof(UnlitVertex)),
                     b.unlit().data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.unlit().size()));
        glBindVertexArray(0);
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);

}

// Renders one whole frame into `framebuffer`. A size of zero or less, as from a minimised window,
// returns before anything changes, so the figures of the previous frame stay.
void GlRenderer::RenderFrame(engine::Scene* scene, int width, int height, GLuint framebuffer, bool withUi,
                             const FrameBuilder::Beside& beside) {
    if (width <= 0 || height <= 0) return;
    stats_ = FrameRenderStats{};
    // Off-screen cameras first: they share the shadow map, which the main view then fills for itself.
    RenderTargets(scene);
    builder_.Build(scene, width, height, beside);
    const FrameSetup& frame = builder_.setup();
    stats_.instancesDrawn = builder_.instancesDrawn();
    stats_.renderersCulled = builder_.renderersCulled();
    stats_.shadowCasters = builder_.shadowCasters();
    // Added, not assigned, because RenderTargets has already put the off-screen cameras' time in.
    // Draw calls cover those cameras too, while the three counts above are for the main view
    // alone.
    stats_.cpuMilliseconds += builder_.cpuMilliseconds();
    const engine::PostProcessState& post = frame.post;
    const float aspect = frame.aspect;

    {
        const Color sky = engine::RenderSettings::skyColor();
        EnsureTarget(scene_, width, height);
        DrawWorld(builder_, scene, scene_.fbo, width, height, Color(sky.r, sky.g, sky.b, 1));
    }
    // Post-processing into the destination, then the screen UI over it.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // The post triangle must replace what the destination holds, whatever depth or blending
    // DrawWorld left switched on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    post_.Use();
    glUniform1i(post_.Uniform("uScene"), 0);
    glUniform1f(post_.Uniform("uChromatic"), post.chromaticAberration);
    glUniform3f(post_.Uniform("uVignetteColor"), post.vignetteColor.r, post.vignetteColor.g,
                post.vignetteColor.b);
    glUniform2f(post_.Uniform("uVignetteCenter"), post.vignetteCenter.x, post.vignetteCenter.y);
    glUniform1f(post_.Uniform("uVignetteIntensity"), post.vignetteIntensity);
    glUniform1f(post_.Uniform("uVignetteSmoothness"), post.vignetteSmoothness);
    glUniform1f(post_.Uniform("uAspect"), aspect);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glBindVertexArray(postVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    if (withUi) {
        if (ui_.needsBackdrop()) {
            // The blur reads a copy of the finished scene under the UI.
            EnsureTarget(backdrop_, width, height);
            // A texture should not be sampled while it is being drawn into, hence a copy. It is
            // taken after the post pass and before any UI, so the blur shows the processed
            // picture.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backdrop_.fbo);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // GL_FRAMEBUFFER sets both the read and the draw binding again; without this the UI
            // would be drawn into the backdrop.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            ui_.SetBackdrop(backdrop_.color);
        }
        // A float loses fine steps as it grows, so the time is wrapped each hour in double
        // precision first: 7325.5 s becomes 125.5. UI animation may jump at the wrap.
        ui_.SetTime(static_cast<float>(std::fmod(engine::Time::RealTime(), 3600.0)));
        // The UI passes textures as untyped pointers, which must point to a RenderTexture for this
        // cast to hold. Flush returns a number that goes into the draw calls.
        stats_.drawCalls += ui_.Flush(width, height, [this](const void* t) {
            return TextureOf(static_cast<const engine::RenderTexture*>(t));
        });
    }
    // Last, because the draws above still use the buckets and GPU meshes that this may drop.
    Purge();
}

// Draws all particles of the view in one call, six vertices or two triangles each, spanned along
// the camera's right and up axes so that they face it. It relies on DrawWorld having turned
// blending on and depth writes and culling off.
void GlRenderer::DrawParticles(FrameBuilder& builder, const FrameSetup& frame) {
    const std::vector<engine::ParticleInstance>& list = builder.particles();
    if (list.empty()) return;
    const Vector3 right = frame.camera.rotation * Vector3::Right(), up = frame.camera.rotation * Vector3::Up();
    particle_.Use();
    glUniformMatrix4fv(particle_.Uniform("uViewProj"), 1, GL_FALSE, frame.viewProj.m);
    glUniform3f(particle_.Uniform("uCameraRight"), right.x, right.y, right.z);
    glUniform3f(particle_.Uniform("uCameraUp"), up.x, up.y, up.z);
    glUniform3f(particle_.Uniform("uCameraPosition"), frame.camera.position.x, frame.camera.position.y,
                frame.camera.position.z);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(engine::ParticleInstance)),
                 list.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.size()));
    glBindVertexArray(0);
    ++stats_.drawCalls;
}

// Renders each enabled camera of this scene that has a target texture; those without one are left
// to the main view. Targets are kept by texture id, so if two cameras share a texture, the later
// one clears the earlier one's picture.
void GlRenderer::RenderTargets(engine::Scene* scene) {
    for (auto& [id, t] : offscreen_) t.used = false;
    if (scene)
        for (const engine::Camera* camera : engine::Camera::AllCameras()) {
            const std::shared_ptr<engine::RenderTexture>& texture = camera->targetTexture;
            if (!texture || &camera->scene() != scene || !camera->isActiveAndEnabled()) continue;
            Offscreen& t = offscreen_[texture->id()];
            t.source = texture;
            t.used = true;
            EnsureTarget(t.target, texture->width(), texture->height());
            CameraView view;
            view.position = camera->transform().position();
            view.rotation = camera->transform().rotation();
            view.fieldOfView = camera->fieldOfView;
            view.nearClip = camera->nearClipPlane;
            view.farClip = camera->farClipPlane;
            // One builder serves these cameras in turn, so its lists must be drawn before the next
            // camera fills it again. Being separate from builder_, it leaves the main view's
            // batches alone.
            offscreenBuilder_.BuildView(scene, texture->width(), texture->height(), view, camera->cullingMask);
            stats_.cpuMilliseconds += offscreenBuilder_.cpuMilliseconds();
            DrawWorld(offscreenBuilder_, scene, t.target.fbo, texture->width(), texture->height(),
                      camera->backgroundColor);
        }
    // A texture nobody renders into any more keeps its last picture while it exists; gone, its target goes.
    for (auto it = offscreen_.begin(); it != offscreen_.end();) {
        if (it->second.source.expired()) {
            ReleaseTarget(it->second.target);
            it = offscreen_.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds the GL texture behind a render texture by address, or gives 0 if no camera has rendered
// into it. A source that is gone locks to null, so a new object at the same address is not taken
// for the old one.
GLuint GlRenderer::TextureOf(const engine::RenderTexture* texture) const {
    for (const auto& [id, t] : offscreen_)
        if (t.source.lock().get() == texture) return t.target.color;
    return 0;
}

void GlRenderer::Purge() {
    // First, because buckets own their meshes: dropping the last owner here lets the loop below
    // free the GPU copy in the same call.
    builder_.Purge();
    for (auto it = gpuMeshes_.begin(); it != gpuMeshes_.end();) {
        // The GPU copy stays while the mesh lives or the main builder still has a bucket for it,
        // so a mesh that is merely out of view is not uploaded again on its return.
        if (!it->second.source.expired() || builder_.buckets().count(it->first)) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = gpuMeshes_.erase(it);
    }
}

// Takes a picture of the active scene without the UI, through a target that exists only for this
// call. Returns false if the read-back fails. Framebuffer 0 is bound afterwards, so the caller has
// to bind any other one again.
bool GlRenderer::RenderMainCamera(int width, int height, engine::Texture2D& out) {
    EnsureTarget(capture_, width, height);
    RenderFrame(engine::SceneManager::Active(), width, height, capture_.fbo, false);
    bool ok = ReadPixels(capture_.fbo, width, height, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ReleaseTarget(capture_);
    return ok;
}

bool GlRenderer::ReadPixels(GLuint framebuffer, int width, int height, engine::Texture2D& out) {
    if (width <= 0 || height <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // RGBA is the read-back every GL and GLES context offers.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // No padding between rows, as the offsets below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Checked before `out` is replaced, so after a failed read the caller keeps the old picture.
    if (glGetError() != GL_NO_ERROR) return false;
    out = engine::Texture2D(width, height);
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first, while the picture is stored from the top. At 10 by 4
        // pixels, y = 0 reads row 3 from byte 120 and y = 1 writes from byte 30. Alpha is dropped
        // by stepping 4 bytes in and 3 out.
        const uint8_t* from = rows.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        uint8_t* to = out.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return true;
}

} // namespace holdout::window
