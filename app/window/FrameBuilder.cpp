#include "app/window/FrameBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace holdout::window {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// The six planes of a view volume; spheres are tested against them.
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
    // Whether the sphere, swept `length` along `dir`, may reach into the volume: false only when one plane
    // has both ends of the sweep outside it.
    bool ContainsSweep(Vector3 c, float radius, Vector3 dir, float length) const {
        const Vector3 end = c + dir * length;
        for (const Plane& p : planes)
            if (Vector3::Dot(p.n, c) + p.d < -radius && Vector3::Dot(p.n, end) + p.d < -radius) return false;
        return true;
    }
};

// What the frame can show: the view, and the shadow box with the sunlight that crosses it.
struct Sight {
    Frustum view, light;
    Vector3 sun; // the way the light travels
    bool shadows;

    bool Sees(Vector3 c, float radius) const { return view.Contains(c, radius); }
    // A shadow matters only where it can fall into view: the sphere swept along the sunlight down to the
    // lowest ground must reach the view volume, as well as lie in the shadow box.
    bool Casts(Vector3 c, float radius) const {
        if (!shadows || !light.Contains(c, radius)) return false;
        const float drop = std::max(-sun.y, 0.1f);
        const float length = std::clamp((c.y + radius - kShadowGroundLow) / drop, 0.0f, kShadowReach);
        return view.ContainsSweep(c, radius, sun, length);
    }
    bool Matters(Vector3 c, float radius) const { return Sees(c, radius) || Casts(c, radius); }
};

namespace {

void SetColor(float out[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// The largest axis of a transform's world scale: a sphere in its space, that much bigger, holds the same
// points.
float MaxScale(const engine::Transform& t) {
    const Vector3 s = t.lossyScale();
    return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

// How a part without a material looks.
const engine::Material::Appearance& PlainLook() {
    static const engine::Material::Appearance look{Color::Hex(0xc8c8c8), Color::Black(), false, 0};
    return look;
}

} // namespace

ShadowBox FitShadowBox(const CameraView& camera, float aspect, const Matrix4x4& lightView) {
    // Where the view's corner rays meet a plane below and a plane above the ground, or how far they
    // reach, in the light's frame: a shadow falling on what the camera sees was cast from inside the
    // box's cross-section, so the box need not be wider than that.
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * engine::kDeg2Rad);
    const float planes[2] = {kShadowGroundLow, kShadowGroundHigh};
    ShadowBox box{1e30f, -1e30f, 1e30f, -1e30f};
    for (int corner = 0; corner < 4; ++corner) {
        const float sx = corner % 2 == 0 ? -1.0f : 1.0f, sy = corner < 2 ? -1.0f : 1.0f;
        const Vector3 dir = (camera.rotation * Vector3(sx * tanHalf * aspect, sy * tanHalf, 1)).Normalized();
        for (float y : planes) {
            float reach = kShadowReach;
            if (dir.y < -1e-4f && camera.position.y > y)
                reach = std::min(reach, (y - camera.position.y) / dir.y);
            for (float t : {camera.nearClip, reach}) {
                const Vector3 p = lightView.MultiplyPoint3x4(camera.position + dir * t);
                box.left = std::min(box.left, p.x);
                box.right = std::max(box.right, p.x);
                box.bottom = std::min(box.bottom, p.y);
                box.top = std::max(box.top, p.y);
            }
        }
    }
    // Whole metres outward with a metre to spare, so that the box keeps its size while the camera
    // glides; never wider than the fixed box around the focus.
    box.left = std::max(std::floor(box.left) - 1.0f, -kShadowHalfExtent);
    box.bottom = std::max(std::floor(box.bottom) - 1.0f, -kShadowHalfExtent);
    box.right = std::min(std::ceil(box.right) + 1.0f, kShadowHalfExtent);
    box.top = std::min(std::ceil(box.top) + 1.0f, kShadowHalfExtent);
    if (box.right <= box.left || box.top <= box.bottom)
        box = {-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent, kShadowHalfExtent};
    return box;
}

CameraView DefaultCameraView() {
    CameraView v;
    v.rotation = Quaternion::Euler(55, 0, 0);
    v.position = Vector3(0, 0, 0) - v.rotation * Vector3::Forward() * 30.0f;
    return v;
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

FrameBuilder::FrameBuilder(int workers) : workers_(workers) {}

void FrameBuilder::Build(engine::Scene* scene, int width, int height, const Beside& beside) {
    const auto cpuStart = std::chrono::steady_clock::now();
    // Workers that helped last frame are roused now, to be at hand when the parts are shared out.
    if (sharedOut_ && scene) workers_.Wake();
    instancesDrawn_ = 0;
    renderersCulled_ = 0;
    shadowCasters_ = 0;
    setup_.camera = viewOverride_ ? *viewOverride_ : ResolveCamera(scene);
    camera_ = setup_.camera;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Matrix4x4 viewProj = ViewProjection(camera_, aspect);
    setup_.viewProj = viewProj;
    setup_.aspect = aspect;

    // The sun: the first enabled directional light, else a soft afternoon sun.
    sunDirection_ = (Quaternion::Euler(50, -35, 0) * Vector3::Forward()).Normalized();
    Color sunColor = Color::Hex(0xfff1dc) * 0.8f;
    bool shadows = true;
    bool haveSun = false;
    setup_.pointLights.clear();
    setup_.spotLights.clear();
    const Frustum view(viewProj);
    if (scene)
        for (const engine::Light* l : scene->Service<engine::RenderRegistry>().lights()) {
            if (l->type == engine::LightType::Point) {
                const Vector3 at = l->transform().position();
                if (l->intensity > 0 && l->range > 0 && view.Contains(at, l->range))
                    setup_.pointLights.push_back({at, l->color * l->intensity, l->range});
                continue;
            }
            if (l->type == engine::LightType::Spot) {
                const Vector3 at = l->transform().position();
                if (l->intensity > 0 && l->range > 0 && view.Contains(at, l->range)) {
                    const float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * engine::kDeg2Rad;
                    setup_.spotLights.push_back({at, l->transform().forward().Normalized(), l->color * l->intensity,
                                                 l->range, std::cos(half), std::cos(half * 0.8f)});
                }
                continue;
            }
            if (haveSun) continue;
            haveSun = true;
            sunDirection_ = l->transform().forward().Normalized();
            sunColor = l->color * l->intensity;
            shadows = l->shadows;
        }

    // The shadow box follows the point the camera looks at on the ground.
    Vector3 forward = camera_.rotation * Vector3::Forward();
    Vector3 focus = camera_.position + forward * 30.0f;
    if (forward.y < -0.05f) focus = camera_.position + forward * (-camera_.position.y / forward.y);
    // The shader takes a few point lights: those nearest what the camera looks at.
    if (setup_.pointLights.size() > static_cast<size_t>(kMaxPointLights)) {
        std::partial_sort(setup_.pointLights.begin(), setup_.pointLights.begin() + kMaxPointLights,
                          setup_.pointLights.end(), [&](const PointLightView& a, const PointLightView& b) {
                              return (a.position - focus).SqrMagnitude() <
                                     (b.position - focus).SqrMagnitude();
                          });
        setup_.pointLights.resize(kMaxPointLights);
    }
    if (setup_.spotLights.size() > static_cast<size_t>(kMaxSpotLights)) {
        std::partial_sort(setup_.spotLights.begin(), setup_.spotLights.begin() + kMaxSpotLights,
                          setup_.spotLights.end(), [&](const SpotLightView& a, const SpotLightView& b) {
                              return (a.position - focus).SqrMagnitude() < (b.position - focus).SqrMagnitude();
                          });
        setup_.spotLights.resize(kMaxSpotLights);
    }
    const Quaternion lightRotation = Quaternion::LookRotation(
        sunDirection_, std::abs(sunDirection_.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    const Matrix4x4 lightView =
        Matrix4x4::TRS(focus - sunDirection_ * (kShadowDepth * 0.5f), lightRotation, Vector3::One())
            .Inverse();
    const ShadowBox box = FitShadowBox(camera_, aspect, lightView);
    const Matrix4x4 lightProj =
        Matrix4x4::Orthographic(box.left, box.right, box.bottom, box.top, 0.5f, kShadowDepth);
    // Snap to whole shadow texels so that edges do not crawl as the camera moves.
    Matrix4x4 snap;
    {
        engine::Vector4 o = (lightProj * lightView) * engine::Vector4{0, 0, 0, 1};
        const float texels = kShadowSize * 0.5f;
        snap.At(0, 3) = std::round(o.x * texels) / texels - o.x;
        snap.At(1, 3) = std::round(o.y * texels) / texels - o.y;
    }
    const Matrix4x4 lightViewProj = snap * lightProj * lightView;
    setup_.lightViewProj = lightViewProj;
    setup_.sunDirection = sunDirection_;
    setup_.sunColor = sunColor;
    setup_.shadows = shadows;

    unlitVertices_.clear();
    particleInstances_.clear();
    if (scene) {
        const auto& registry = scene->Service<engine::RenderRegistry>();
        particles_.assign(registry.particleSystems().begin(), registry.particleSystems().end());
        terrains_.assign(registry.terrains().begin(), registry.terrains().end());
        const Sight sight{view, Frustum(lightViewProj), sunDirection_, shadows};
        if (registry.version() != groupedRegistry_ ||
            engine::Transform::HierarchyVersion() != groupedHierarchy_)
            GroupModels(registry);
        for (const auto& m : materials_)
            m->appearance();
        // Only models that can be seen, or whose shadow can, are posed: a horde mostly stands off-screen.
        // A posed model keeps its last pose while away and is posed afresh from rest when it comes back.
        // The sphere round the model as last drawn is widened for what a pose can move: a lunge, a fall.
        // A model is posed just before its parts are gathered, while they are still at hand; an animator
        // that is not at the root of a model is posed first.
        poser_.BeginFrame();
        const double poseTime = engine::Time::GameTime();
        posing_.assign(models_.size(), nullptr);
        constexpr float kModelReach = 6; // the largest creature's reach from its origin
        if (const auto* animation = scene->FindService<engine::AnimatorService>())
            for (const auto& a : animation->animators())
                if (const engine::Animator* animator = a.Get()) {
                    const engine::Transform& t = animator->transform();
                    const int model = ModelAt(t);
                    float reach = kModelReach;
                    if (model >= 0 && models_[static_cast<size_t>(model)].reach >= 0)
                        reach = models_[static_cast<size_t>(model)].reach * MaxScale(t) * 1.2f + 0.25f;
                    if (!sight.Matters(t.position(), reach)) continue;
                    if (model >= 0)
                        posing_[static_cast<size_t>(model)] = animator;
                    else
                        poser_.Pose(*animator, poseTime);
                }
        Gather(sight, poseTime, beside);
        poser_.RestoreAnchors();
        GatherParticles(particles_);
        GatherLines(*scene);
    } else {
        if (beside.prepare) beside.prepare();
        if (beside.draw) beside.draw();
    }
    setup_.post = scene ? engine::PostProcessVolume::Evaluate(*scene) : engine::PostProcessState{};
    cpuMilliseconds_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cpuStart).count();
}

void FrameBuilder::BuildView(engine::Scene* scene, int width, int height, const CameraView& view,
                             uint32_t layerMask) {
    viewOverride_ = &view;
    layerMask_ = layerMask;
    Build(scene, width, height);
    viewOverride_ = nullptr;
    layerMask_ = ~0u;
}

void FrameBuilder::BucketSet::Clear() {
    last = nullptr;
    for (auto& [id, b] : buckets) {
        b.opaque.clear();
        b.transparent.clear();
        b.shadow.clear();
    }
    drawn = culled = casters = 0;
}

Bucket& FrameBuilder::BucketSet::Of(const std::shared_ptr<const engine::Mesh>& mesh) {
    // Renderers of one model come one after another: most lookups are for the mesh just used.
    if (!last || lastMeshId != mesh->id()) {
        last = &buckets[mesh->id()];
        lastMeshId = mesh->id();
        if (!last->mesh) last->mesh = mesh;
    }
    return *last;
}

void FrameBuilder::BucketSet::Add(const engine::MeshRenderer& r, const Matrix4x4& world,
                                  const engine::Material::Appearance& look, bool visible, bool caster) {
    const std::shared_ptr<const engine::Mesh>& mesh = r.mesh;
    Bucket& b = Of(mesh);
    Instance inst;
    std::memcpy(inst.model, world.m, sizeof(inst.model));
    float cut = 1e9f;
    if (look.hasCut) {
        // Positive: a cut that far above "_HeightOrigin" (a building's ground) or else the object's
        // origin; zero or negative: lowered from the object's top by that much (0 leaves it whole).
        const float top = world.MultiplyPoint3x4(mesh->boundsMax()).y;
        const float baseY = world.m[13];
        cut = look.cut > 0 ? (look.hasCutOrigin ? look.cutOrigin : baseY) + look.cut
                           : std::max(top, baseY) + look.cut + 1e-3f;
    }
    SetColor(inst.color, look.color);
    SetColor(inst.emission, look.emission);
    inst.params[0] = cut;
    inst.params[1] = r.receiveShadows ? 1.0f : 0.0f;
    inst.params[2] = inst.params[3] = 0;
    if (visible) (look.color.a < 0.999f ? b.transparent : b.opaque).push_back(inst);
    if (caster && r.castShadows && look.color.a >= 0.5f) {
        b.shadow.push_back(inst);
        ++casters;
    }
    if (visible) ++drawn;
}

void FrameBuilder::BucketSet::Append(BucketSet& other) {
    for (auto& [id, from] : other.buckets) {
        if (from.opaque.empty() && from.transparent.empty() && from.shadow.empty()) continue;
        Bucket& into = buckets[id];
        if (!into.mesh) into.mesh = from.mesh;
        into.opaque.insert(into.opaque.end(), from.opaque.begin(), from.opaque.end());
        into.transparent.insert(into.transparent.end(), from.transparent.begin(), from.transparent.end());
        into.shadow.insert(into.shadow.end(), from.shadow.begin(), from.shadow.end());
    }
    drawn += other.drawn;
    culled += other.culled;
    casters += other.casters;
}

void FrameBuilder::BucketSet::Purge() {
    last = nullptr;
    for (auto it = buckets.begin(); it != buckets.end();) {
        Bucket& b = it->second;
        b.idleFrames = b.opaque.empty() && b.transparent.empty() && b.shadow.empty() ? b.idleFrames + 1 : 0;
        it = b.idleFrames > 120 ? buckets.erase(it) : std::next(it);
    }
}

void FrameBuilder::GroupModels(const engine::RenderRegistry& registry) {
    groupedRegistry_ = registry.version();
    groupedHierarchy_ = engine::Transform::HierarchyVersion();
    models_.clear();
    parts_.clear();
    grounds_.clear();
    materials_.clear();
    std::unordered_map<const engine::Transform*, uint32_t> modelOfRoot;
    std::vector<uint32_t> modelOfPart;
    std::vector<const engine::MeshRenderer*> parts;
    for (const engine::MeshRenderer* r : registry.meshRenderers()) {
        if (r->isTerrain) {
            grounds_.push_back(r);
            continue;
        }
        // A model is the tree below a template copy, or below a root: the nearest such ancestor.
        const engine::Transform* root = &r->transform();
        while (root->parent() && !root->gameObject().isTemplateCopy())
            root = root->parent();
        if (!r->materials.empty() && r->materials.front()) materials_.push_back(r->materials.front());
        auto [it, added] = modelOfRoot.try_emplace(root, static_cast<uint32_t>(models_.size()));
        if (added) models_.push_back(Model{root});
        ++models_[it->second].count;
        modelOfPart.push_back(it->second);
        parts.push_back(r);
    }
    // Models hung on other models (a gun in a hand) come after the models they hang on, so that the hand
    // is posed before the gun is gathered; otherwise in registration order.
    std::vector<std::pair<int, uint32_t>> byDepth; // (depth of the root, model)
    for (uint32_t m = 0; m < models_.size(); ++m) {
        int depth = 0;
        for (const engine::Transform* t = models_[m].root->parent(); t; t = t->parent())
            ++depth;
        byDepth.emplace_back(depth, m);
    }
    std::sort(byDepth.begin(), byDepth.end());
    std::vector<uint32_t> placeOf(models_.size());
    std::vector<Model> sorted;
    sorted.reserve(models_.size());
    for (const auto& [depth, m] : byDepth) {
        placeOf[m] = static_cast<uint32_t>(sorted.size());
        sorted.push_back(models_[m]);
    }
    models_ = std::move(sorted);
    // Each model's parts side by side, in registration order.
    uint32_t first = 0;
    for (Model& m : models_) {
        m.first = first;
        first += m.count;
        m.count = 0;
    }
    parts_.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        Model& m = models_[placeOf[modelOfPart[i]]];
        parts_[m.first + m.count++] = parts[i];
    }
    std::sort(materials_.begin(), materials_.end());
    materials_.erase(std::unique(materials_.begin(), materials_.end()), materials_.end());
    roots_.clear();
    for (const auto& [root, m] : modelOfRoot)
        roots_.emplace_back(root, placeOf[m]);
    std::sort(roots_.begin(), roots_.end());
}

int FrameBuilder::ModelAt(const engine::Transform& root) const {
    const auto it = std::lower_bound(roots_.begin(), roots_.end(), std::pair(&root, uint32_t{0}));
    return it != roots_.end() && it->first == &root ? static_cast<int>(it->second) : -1;
}

void FrameBuilder::Gather(const Sight& sight, double poseTime, const Beside& beside) {
    main_.Clear();
    for (Run& run : runs_)
        run.set.Clear();
    deferred_.clear();
    ++frame_;

    bool haveTerrain = false;
    for (const engine::MeshRenderer* r : grounds_) {
        if (!r->mesh || !InMask(r->gameObject().layer())) continue;
        haveTerrain = true;
        const engine::Material* m = r->material();
        main_.Add(*r, r->WorldMatrix(), m ? m->appearance() : PlainLook(), true, false);
    }
    // On this thread: each model is posed, and its root brought up to date, in order (a model hung on
    // another after it); while its parts keep their places relative to the root, it is judged by one
    // sphere round them all, and away from view none of its parts is touched. Every so often it is looked
    // at part by part anyway, for a part given another mesh.
    inSight_.clear();
    size_t partsInSight = 0;
    for (size_t index = 0; index < models_.size(); ++index) {
        Model& model = models_[index];
        const engine::Transform& root = *model.root;
        if (!InMask(root.gameObject().layer())) continue;
        if (const engine::Animator* animator = posing_[index]) poser_.Pose(*animator, poseTime);
        const Vector3 origin = root.position();
        const float scale = MaxScale(root);
        const uint64_t shape = root.DescendantsVersion();
        if (model.reach >= 0 && model.shape == shape && (index + frame_) % kModelRecheckFrames != 0) {
            const float reach = model.reach * scale + 1e-3f;
            if (!sight.Matters(origin, reach)) {
                main_.culled += static_cast<int>(model.count);
                continue;
            }
        }
        model.shape = shape;
        inSight_.push_back({static_cast<uint32_t>(index), scale, origin});
        partsInSight += model.count;
    }
    if (beside.prepare) beside.prepare();
    // The parts of the models left, in runs of about equal numbers of parts, on the workers and here, beside
    // the other work. The parts' transforms below the roots are brought up to date by the run that has
    // them; everything above the roots is up to date already, and materials were read before, so the runs
    // only read what they share.
    const size_t most = static_cast<size_t>(workers_.workers() + 1) * 2;
    const size_t count =
        workers_.workers() == 0 ? 1 : std::clamp<size_t>(partsInSight / kPartsPerRun, 1, most);
    sharedOut_ = count > 1 || beside.draw;
    const auto end = static_cast<uint32_t>(inSight_.size());
    const int extra = beside.draw ? 1 : 0;
    if (count > 1) {
        if (runs_.size() < count) runs_.resize(count);
        size_t run = 0, parts = 0;
        runs_[0].begin = 0;
        for (uint32_t i = 0; i < end; ++i) {
            parts += models_[inSight_[i].model].count;
            // Run k ends once it holds its share of the parts.
            if (run + 1 < count && parts * count >= partsInSight * (run + 1)) {
                runs_[run].end = i + 1;
                runs_[++run].begin = i + 1;
            }
        }
        runs_[run].end = end;
        for (size_t k = run + 1; k < count; ++k)
            runs_[k].begin = runs_[k].end = end;
    }
    workers_.Run(static_cast<int>(count) + extra, [&](int k) {
        if (k < extra) {
            beside.draw();
        } else if (count == 1) {
            // One run goes straight into the frame's lists.
            GatherRun(0, end, sight, main_, deferred_);
        } else {
            Run& r = runs_[static_cast<size_t>(k - extra)];
            r.deferred.clear();
            GatherRun(r.begin, r.end, sight, r.set, r.deferred);
        }
    });
    if (count > 1)
        for (size_t k = 0; k < count; ++k) {
            main_.Append(runs_[k].set);
            deferred_.insert(deferred_.end(), runs_[k].deferred.begin(), runs_[k].deferred.end());
        }
    for (const Deferred& d : deferred_)
        main_.Add(*d.renderer, d.renderer->WorldMatrix(), d.renderer->material()->appearance(), d.visible,
                  d.caster);
    instancesDrawn_ = main_.drawn;
    renderersCulled_ = main_.culled;
    shadowCasters_ = main_.casters;
    if (!haveTerrain) GatherTerrains(terrains_);
}

void FrameBuilder::GatherRun(uint32_t begin, uint32_t end, const Sight& sight, BucketSet& into,
                             std::vector<Deferred>& deferred) {
    for (uint32_t g = begin; g < end; ++g) {
        const InSight& seen = inSight_[g];
        Model& model = models_[seen.model];
        float reach = 0;
        for (uint32_t i = model.first, last = model.first + model.count; i < last; ++i) {
            const engine::MeshRenderer* r = parts_[i];
            if (!r->mesh) continue;
            const engine::MeshRenderer::Sphere& bounds = r->WorldBounds();
            reach = std::max(reach, (bounds.center - seen.origin).Magnitude() + bounds.radius);
            const bool visible = sight.Sees(bounds.center, bounds.radius);
            const bool caster = r->castShadows && sight.Casts(bounds.center, bounds.radius);
            if (!visible) ++into.culled;
            if (!visible && !caster) continue;
            const engine::Material* m = r->material();
            const engine::Material::Appearance* look = m ? m->currentAppearance() : &PlainLook();
            if (look)
                into.Add(*r, r->WorldMatrix(), *look, visible, caster);
            else
                deferred.push_back({r, visible, caster});
        }
        // In the root's own units, so that the sphere follows the root as it scales.
        model.reach = seen.scale > 0 ? reach / seen.scale : -1;
    }
}

void FrameBuilder::GatherTerrains(const std::vector<const engine::Terrain*>& terrains) {
    for (auto& [id, t] : terrainMeshes_)
        t.used = false;
    for (const engine::Terrain* terrain : terrains) {
        if (terrain->samplesX() < 2 || terrain->samplesZ() < 2 || !InMask(terrain->gameObject().layer())) continue;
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
        Bucket& b = main_.Of(t.mesh);

        Instance inst{};
        std::memcpy(inst.model, Matrix4x4::TRS(centre, Quaternion::Identity(), Vector3::One()).m,
                    sizeof(inst.model));
        SetColor(inst.color, Color::White());
        SetColor(inst.emission, Color::Black());
        inst.params[0] = 1e9f;
        inst.params[1] = 1;
        // The ground receives shadows; seen from above, what it would cast on itself is not worth a pass.
        b.opaque.push_back(inst);
    }
    std::erase_if(terrainMeshes_, [](const auto& entry) { return !entry.second.used; });
}

void FrameBuilder::GatherParticles(const std::vector<const engine::ParticleSystem*>& systems) {
    for (const engine::ParticleSystem* ps : systems)
        if (ps->isActiveAndEnabled() && InMask(ps->gameObject().layer())) ps->AppendInstances(particleInstances_);
}

void FrameBuilder::GatherLines(engine::Scene& scene) {
    for (const engine::LineRenderer* line : scene.Service<engine::RenderRegistry>().lineRenderers()) {
        if (!InMask(line->gameObject().layer())) continue;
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

void FrameBuilder::Purge() {
    main_.Purge();
    for (Run& run : runs_)
        run.set.Purge();
}

} // namespace holdout::window
