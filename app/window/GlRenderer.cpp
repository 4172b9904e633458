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
using engine::Quaternion;
using engine::Vector3;

constexpr int kShadowSize = 2048;
constexpr float kShadowHalfExtent = 36.0f;
constexpr float kShadowDepth = 160.0f;
const Color kSky = Color::Hex(0xa9c3d6);

struct Plane {
    Vector3 n;
    float d;
};

struct Frustum {
    Plane planes[6];

    explicit Frustum(const Matrix4x4& m) {
        // Rows of the clip matrix: plane i is row 3 plus or minus row i / 2.
        for (int i = 0; i < 6; ++i) {
            const int r = i / 2;
            const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
            Vector3 n(m.At(3, 0) + sign * m.At(r, 0), m.At(3, 1) + sign * m.At(r, 1),
                      m.At(3, 2) + sign * m.At(r, 2));
            float d = m.At(3, 3) + sign * m.At(r, 3);
            float len = n.Magnitude();
            planes[i] = {n / len, d / len};
        }
    }
    bool Contains(Vector3 c, float radius) const {
        for (const Plane& p : planes)
            if (Vector3::Dot(p.n, c) + p.d < -radius) return false;
        return true;
    }
};

float MaxAxisScale(const Matrix4x4& m) {
    float s = 0;
    for (int c = 0; c < 3; ++c)
        s = std::max(s, m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] +
                            m.m[c * 4 + 2] * m.m[c * 4 + 2]);
    return std::sqrt(s);
}

void SetColor(float out[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// A stable pseudo-random value in [0, 1) per particle.
float Hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

} // namespace

CameraView DefaultCameraView() {
    CameraView v;
    v.rotation = Quaternion::Euler(55, 0, 0);
    v.position = Vector3(0, 0, 0) - v.rotation * Vector3::Forward() * 30.0f;
    return v;
}

GlRenderer::~GlRenderer() {
    for (auto& [id, m] : gpuMeshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    ReleaseTarget(scene_);
    ReleaseTarget(capture_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    GLuint buffers[] = {instanceVbo_, unlitVbo_};
    glDeleteBuffers(2, buffers);
    GLuint arrays[] = {unlitVao_, postVao_};
    glDeleteVertexArrays(2, arrays);
    if (engine::Graphics::Device() == this) engine::Graphics::SetDevice(nullptr);
}

void GlRenderer::Init() {
    lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment);
    shadow_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    unlit_.Build("unlit", shaders::kUnlitVertex, shaders::kUnlitFragment);
    post_.Build("post", shaders::kPostVertex, shaders::kPostFragment);
    ui_.Init();

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the shadow map render target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &unlitVao_);
    glGenBuffers(1, &unlitVbo_);
    glBindVertexArray(unlitVao_);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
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
    glGenVertexArrays(1, &postVao_);
    glBindVertexArray(0);

    engine::Graphics::SetDevice(this);
}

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
    t = Target{};
}

CameraView ResolveCamera(engine::Scene* scene) {
    const engine::Camera* camera = scene ? engine::Camera::Main() : nullptr;
    if (!camera) return DefaultCameraView();
    CameraView v;
    v.position = camera->transform().position();
    v.rotation = camera->transform().rotation();
    v.fieldOfView = camera->fieldOfView;
    v.nearClip = camera->nearClipPlane;
    v.farClip = camera->farClipPlane;
    return v;
}

Matrix4x4 ViewProjection(const CameraView& camera, float aspect) {
    const Matrix4x4 proj =
        Matrix4x4::Perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip);
    return proj * Matrix4x4::TRS(camera.position, camera.rotation, Vector3::One()).Inverse();
}

GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto [it, fresh] = gpuMeshes_.try_emplace(mesh->id());
    GpuMesh& g = it->second;
    if (!fresh) return g;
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(3 + i));
        glVertexAttribDivisor(static_cast<GLuint>(3 + i), 1);
    }
    glBindVertexArray(0);
    return g;
}

void GlRenderer::AddInstance(const engine::MeshRenderer& r, const std::shared_ptr<const engine::Mesh>& mesh,
                             const Matrix4x4& world, bool visible, bool caster) {
    Bucket& b = buckets_[mesh->id()];
    if (!b.keep) {
        b.keep = mesh;
        b.mesh = mesh.get();
    }
    Instance inst;
    std::memcpy(inst.model, world.m, sizeof(inst.model));
    const engine::Material* m = r.material();
    Color color = Color::Hex(0xc8c8c8);
    Color emission = Color::Black();
    float cut = 1e9f;
    if (m) {
        const engine::Material::Appearance& look = m->appearance();
        color = look.color;
        emission = look.emission;
        if (look.hasCut) {
            // Positive: a cut that far above the object's origin; zero or negative: lowered from the
            // object's top by that much (0 leaves it whole).
            float top = world.MultiplyPoint3x4(mesh->boundsMax()).y;
            float baseY = world.m[13];
            cut = look.cut > 0 ? baseY + look.cut : std::max(top, baseY) + look.cut + 1e-3f;
        }
    }
    SetColor(inst.color, color);
    SetColor(inst.emission, emission);
    inst.params[0] = cut;
    inst.params[1] = r.receiveShadows ? 1.0f : 0.0f;
    inst.params[2] = inst.params[3] = 0;
    if (visible) (color.a < 0.999f ? b.transparent : b.opaque).push_back(inst);
    if (caster && r.castShadows && color.a >= 0.5f) b.shadow.push_back(inst);
    if (visible) ++stats_.instancesDrawn;
}

void GlRenderer::Gather(engine::Scene& scene, const Matrix4x4& viewProj, const Matrix4x4& lightViewProj) {
    for (auto& [id, b] : buckets_) {
        b.opaque.clear();
        b.transparent.clear();
        b.shadow.clear();
    }
    Frustum view(viewProj), light(lightViewProj);
    bool haveTerrain = false;
    for (const engine::MeshRenderer* r : scene.Service<engine::RenderRegistry>().meshRenderers()) {
        if (!r->mesh) continue;
        const Matrix4x4& world = r->WorldMatrix();
        if (r->isTerrain) {
            haveTerrain = true;
            AddInstance(*r, r->mesh, world, true, true);
            continue;
        }
        Vector3 c = world.MultiplyPoint3x4(r->mesh->boundsCenter());
        float radius = r->mesh->boundsRadius() * MaxAxisScale(world);
        bool visible = view.Contains(c, radius);
        bool caster = r->castShadows && light.Contains(c, radius);
        if (!visible) ++stats_.renderersCulled;
        if (visible || caster) AddInstance(*r, r->mesh, world, visible, caster);
    }
    if (!haveTerrain) GatherTerrains(terrains_);
}

void GlRenderer::GatherTerrains(const std::vector<const engine::Terrain*>& terrains) {
    for (auto& [id, t] : terrainMeshes_)
        t.used = false;
    for (const engine::Terrain* terrain : terrains) {
        if (terrain->samplesX() < 2 || terrain->samplesZ() < 2) continue;
        const uint64_t key = (static_cast<uint64_t>(terrain->Id().generation) << 32) | terrain->Id().index;
        TerrainMesh& t = terrainMeshes_[key];
        t.used = true;
        const Vector3 origin = terrain->transform().position();
        if (!t.mesh || t.samplesX != terrain->samplesX() || t.samplesZ != terrain->samplesZ() ||
            t.cellSize != terrain->cellSize() || !(t.origin == origin)) {
            t.samplesX = terrain->samplesX();
            t.samplesZ = terrain->samplesZ();
            t.cellSize = terrain->cellSize();
            t.origin = origin;
            std::vector<float> heights;
            heights.reserve(static_cast<size_t>(t.samplesX) * static_cast<size_t>(t.samplesZ));
            for (int z = 0; z < t.samplesZ; ++z)
                for (int x = 0; x < t.samplesX; ++x)
                    heights.push_back(
                        terrain->SampleHeight(origin + Vector3(static_cast<float>(x) * t.cellSize, 0,
                                                               static_cast<float>(z) * t.cellSize)) -
                        origin.y);
            t.mesh = engine::Mesh::Terrain(t.samplesX - 1, t.samplesZ - 1, t.cellSize, heights,
                                           engine::Mesh::GroundColor);
        }
        // The mesh is centred; the height map starts at the object's position.
        const Vector3 centre = origin + Vector3(0.5f * t.cellSize * static_cast<float>(t.samplesX - 1), 0,
                                                0.5f * t.cellSize * static_cast<float>(t.samplesZ - 1));
        Bucket& b = buckets_[t.mesh->id()];
        b.keep = t.mesh;
        b.mesh = t.mesh.get();
        Instance inst{};
        std::memcpy(inst.model, Matrix4x4::TRS(centre, Quaternion::Identity(), Vector3::One()).m,
                    sizeof(inst.model));
        SetColor(inst.color, Color::White());
        SetColor(inst.emission, Color::Black());
        inst.params[0] = 1e9f;
        inst.params[1] = 1;
        b.opaque.push_back(inst);
        b.shadow.push_back(inst);
    }
    std::erase_if(terrainMeshes_, [](const auto& entry) { return !entry.second.used; });
}

void GlRenderer::GatherParticles(const std::vector<const engine::ParticleSystem*>& systems) {
    const Vector3 right = camera_.rotation * Vector3::Right(), up = camera_.rotation * Vector3::Up();
    for (const engine::ParticleSystem* ps : systems) {
        if (!ps->isActiveAndEnabled()) continue;
        const engine::ParticleSettings& s = ps->settings;
        const float t = ps->time();
        if (!ps->isPlaying() && t > s.duration + s.startLifetime) continue;
        if (ps->playCount() == 0) continue;
        const Vector3 origin = ps->transform().position();
        const float scale = ps->transform().lossyScale().x;
        auto emit = [&](uint32_t seed, float born) {
            float age = t - born;
            if (age < 0 || age >= s.startLifetime) return;
            float life = age / s.startLifetime;
            float yaw = Hash01(seed, 1) * 2.0f * engine::kPi;
            float lift = 0.15f + 0.85f * Hash01(seed, 2);
            Vector3 dir = Vector3(std::cos(yaw) * (1 - lift * 0.5f), lift, std::sin(yaw) * (1 - lift * 0.5f))
                              .Normalized();
            float speed = s.startSpeed * (0.5f + Hash01(seed, 3)) * scale;
            Vector3 p = origin + dir * (speed * age * (1.0f - 0.45f * life)) +
                        Vector3(0, -1.5f * age * age * scale, 0);
            float size = s.startSize * scale * (1.0f - 0.5f * life) * 0.5f;
            Color c = s.startColor.WithAlpha(s.startColor.a * (1.0f - life * life));
            Vector3 rx = right * size, uy = up * size;
            Vector3 q[4] = {p - rx - uy, p + rx - uy, p + rx + uy, p - rx + uy};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}};
            for (int k : {0, 1, 2, 0, 2, 3})
                unlitVertices_.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1] == 0 ? -1e-4f : uv[k][1],
                                          c.r, c.g, c.b, c.a});
        };
        const uint32_t play = static_cast<uint32_t>(ps->playCount()) * 7919u + ps->Id().index;
        const int cycle = s.looping && s.duration > 0 ? static_cast<int>(t / s.duration) : 0;
        for (int c = std::max(0, cycle - 1); c <= cycle; ++c) {
            float start = static_cast<float>(c) * s.duration;
            if (c == 0 || s.looping)
                for (int i = 0; i < s.burstCount; ++i)
                    emit(play + static_cast<uint32_t>(c * 4096 + i), start);
        }
        if (s.rate > 0) {
            float first = std::max(0.0f, t - s.startLifetime);
            float end = s.looping ? t : std::min(t, s.duration);
            for (int k = static_cast<int>(std::ceil(first * s.rate)); static_cast<float>(k) / s.rate <= end;
                 ++k)
                emit(play + 100000u + static_cast<uint32_t>(k), static_cast<float>(k) / s.rate);
        }
    }
}

void GlRenderer::GatherLines(engine::Scene& scene) {
    for (const engine::LineRenderer* line : scene.Service<engine::RenderRegistry>().lineRenderers()) {
        std::vector<Vector3> points = line->WorldPositions();
        if (points.size() < 2) continue;
        Color tint = line->material ? line->material->color() : Color::White();
        if (line->material && line->material->HasProperty("_fColor"))
            tint = tint * line->material->GetColor("_fColor");
        const float n = static_cast<float>(points.size() - 1);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vector3 a = points[i], b = points[i + 1];
            Vector3 dir = b - a;
            if (dir.SqrMagnitude() < 1e-10f) continue;
            float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
            Vector3 toCamA = camera_.position - a;
            Vector3 side = Vector3::Cross(dir, toCamA).Normalized();
            float w0 = engine::Mathf::Lerp(line->startWidth, line->endWidth, t0) * 0.5f;
            float w1 = engine::Mathf::Lerp(line->startWidth, line->endWidth, t1) * 0.5f;
            Color c0 = Color::Lerp(line->startColor, line->endColor, t0) * tint;
            Color c1 = Color::Lerp(line->startColor, line->endColor, t1) * tint;
            Vector3 q[4] = {a - side * w0, a + side * w0, b + side * w1, b - side * w1};
            const float u[4] = {0, 1, 1, 0};
            const Color* col[4] = {&c0, &c0, &c1, &c1};
            for (int k : {0, 1, 2, 0, 2, 3})
                unlitVertices_.push_back(
                    {q[k].x, q[k].y, q[k].z, u[k], 0.5f, col[k]->r, col[k]->g, col[k]->b, col[k]->a});
        }
    }
}

void GlRenderer::DrawBuckets(int pass) {
    // pass 0: shadow casters, 1: opaque, 2: transparent
    for (auto& [id, b] : buckets_) {
        std::vector<Instance>& list = pass == 0 ? b.shadow : pass == 1 ? b.opaque : b.transparent;
        if (list.empty()) continue;
        GpuMesh& g = Upload(b.keep);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        const GLsizei stride = sizeof(Instance);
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

void GlRenderer::RenderFrame(engine::Scene* scene, int width, int height, GLuint framebuffer, bool withUi) {
    if (width <= 0 || height <= 0) return;
    const auto cpuStart = std::chrono::steady_clock::now();
    stats_ = FrameRenderStats{};
    camera_ = ResolveCamera(scene);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Matrix4x4 viewProj = ViewProjection(camera_, aspect);

    // The sun: the first enabled directional light, else a soft afternoon sun.
    sunDirection_ = (Quaternion::Euler(50, -35, 0) * Vector3::Forward()).Normalized();
    Color sunColor = Color::Hex(0xfff1dc) * 0.8f;
    bool shadows = true;
    if (scene)
        for (const engine::Light* l : scene->Service<engine::RenderRegistry>().lights()) {
            if (l->type != engine::LightType::Directional) continue;
            sunDirection_ = l->transform().forward().Normalized();
            sunColor = l->color * l->intensity;
            shadows = l->shadows;
            break;
        }

    // The shadow box follows the point the camera looks at on the ground.
    Vector3 forward = camera_.rotation * Vector3::Forward();
    Vector3 focus = camera_.position + forward * 30.0f;
    if (forward.y < -0.05f) focus = camera_.position + forward * (-camera_.position.y / forward.y);
    const Quaternion lightRotation = Quaternion::LookRotation(
        sunDirection_, std::abs(sunDirection_.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    const Matrix4x4 lightView =
        Matrix4x4::TRS(focus - sunDirection_ * (kShadowDepth * 0.5f), lightRotation, Vector3::One())
            .Inverse();
    const Matrix4x4 lightProj = Matrix4x4::Orthographic(
        -kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent, kShadowHalfExtent, 0.5f, kShadowDepth);
    // Snap to whole shadow texels so that edges do not crawl as the camera moves.
    Matrix4x4 snap;
    {
        engine::Vector4 o = (lightProj * lightView) * engine::Vector4{0, 0, 0, 1};
        const float texels = kShadowSize * 0.5f;
        snap.At(0, 3) = std::round(o.x * texels) / texels - o.x;
        snap.At(1, 3) = std::round(o.y * texels) / texels - o.y;
    }
    const Matrix4x4 lightViewProj = snap * lightProj * lightView;

    unlitVertices_.clear();
    if (scene) {
        // One walk over the active objects finds what has no registry of its own.
        particles_.clear();
        terrains_.clear();
        for (engine::Transform* root : scene->Roots())
            CollectUnregistered(*root);
        Gather(*scene, viewProj, lightViewProj);
        GatherParticles(particles_);
        GatherLines(*scene);
    }
    engine::PostProcessState post =
        scene ? engine::PostProcessVolume::Evaluate(*scene) : engine::PostProcessState{};
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cpuStart).count();

    // Shadow pass.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (shadows && scene) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        shadow_.Use();
        glUniformMatrix4fv(shadow_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
        DrawBuckets(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Scene pass into the off-screen target.
    EnsureTarget(scene_, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, width, height);
    glClearColor(kSky.r, kSky.g, kSky.b, 1);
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
    const float ambient = engine::RenderSettings::ambientIntensity() * 0.5f;
    const Color sky = engine::RenderSettings::ambientSkyColor() * ambient;
    const Color ground = engine::RenderSettings::ambientGroundColor() * ambient;
    glUniform3f(lit_.Uniform("uAmbientSky"), sky.r, sky.g, sky.b);
    glUniform3f(lit_.Uniform("uAmbientGround"), ground.r, ground.g, ground.b);
    glUniform1f(lit_.Uniform("uShadowTexel"), 1.0f / kShadowSize);
    glUniform3f(lit_.Uniform("uCameraPosition"), camera_.position.x, camera_.position.y, camera_.position.z);
    glUniform3f(lit_.Uniform("uFogColor"), kSky.r, kSky.g, kSky.b);
    glUniform2f(lit_.Uniform("uFogRange"), camera_.farClip * 0.35f, camera_.farClip);
    glUniform1i(lit_.Uniform("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    DrawBuckets(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBuckets(2);
    glDisable(GL_CULL_FACE);
    if (!unlitVertices_.empty()) {
        unlit_.Use();
        glUniformMatrix4fv(unlit_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
        glBindVertexArray(unlitVao_);
        glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unlitVertices_.size() * sizeof(UnlitVertex)),
                     unlitVertices_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(unlitVertices_.size()));
        glBindVertexArray(0);
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);

    // Post-processing into the destination, then the screen UI over it.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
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
    if (withUi) stats_.drawCalls += ui_.Flush(width, height);
    Purge();
}

void GlRenderer::CollectUnregistered(const engine::Transform& t) {
    const engine::GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    // Exact type checks: far cheaper than casts over thousands of model parts.
    for (const auto& c : go.components()) {
        const std::type_info& type = typeid(*c);
        if (type == typeid(engine::ParticleSystem))
            particles_.push_back(static_cast<const engine::ParticleSystem*>(c.get()));
        else if (type == typeid(engine::Terrain))
            terrains_.push_back(static_cast<const engine::Terrain*>(c.get()));
    }
    for (const engine::Transform* child : t.children())
        CollectUnregistered(*child);
}

void GlRenderer::Purge() {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        Bucket& b = it->second;
        b.idleFrames = b.opaque.empty() && b.transparent.empty() && b.shadow.empty() ? b.idleFrames + 1 : 0;
        it = b.idleFrames > 120 ? buckets_.erase(it) : std::next(it);
    }
    for (auto it = gpuMeshes_.begin(); it != gpuMeshes_.end();) {
        if (!it->second.source.expired() || buckets_.count(it->first)) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = gpuMeshes_.erase(it);
    }
}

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
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out = engine::Texture2D(width, height);
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(out.rgb.data() + static_cast<size_t>(y) * stride,
                    rows.data() + static_cast<size_t>(height - 1 - y) * stride, stride);
    return true;
}

} // namespace holdout::window
