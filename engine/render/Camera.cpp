/*
 * Tracks the enabled cameras in one process-wide list and converts points between world, viewport
 * and screen. The list holds raw pointers, so disabling and destruction both remove the camera.
 * The conversions share one model: ViewDirection undoes the projection done by
 * WorldToViewportPoint, and the screen variants only scale by the pixel size.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Forget(Camera* camera) {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

} // namespace

Camera::~Camera() {
    Forget(this);
}

void Camera::OnEnable() {
    // Removing first keeps the list free of duplicates and puts a re-enabled camera last.
    Forget(this);
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    Forget(this);
}

const std::vector<Camera*>& Camera::AllCameras() { return Enabled(); }

Camera* Camera::Main() {
    const auto& list = Enabled();
    Scene* current = Scene::Current();
    // Three passes from strictest to loosest, so a tagged camera wins even when an untagged one
    // was enabled earlier.
    for (Camera* c : list)
        if (!c->targetTexture && &c->scene() == current && c->gameObject().CompareTag("MainCamera")) return c;
    for (Camera* c : list)
        if (!c->targetTexture && &c->scene() == current) return c;
    for (Camera* c : list)
        if (!c->targetTexture) return c;
    return nullptr;
}

Vector2 Camera::pixelSize() const {
    return Input::screenSize();
}

float Camera::aspect() const {
    Vector2 s = pixelSize();
    // The negated tests also catch NaN, so the result is always usable as a divisor.
    if (!(s.x > 0) || !(s.y > 0)) return 1.0f;
    return s.x / s.y;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Built with unit scale, so the object's own scale does not distort the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // Points on the camera's plane have no projection; keep them far off-screen instead of dividing by 0.
    const float depth = std::fabs(local.z) > 1e-6f ? local.z : (local.z < 0 ? -1e-6f : 1e-6f);
    // With a 90 degree field of view (tanHalf 1) and aspect 2, local (2, 1, 2) gives x = 0.5 and y
    // = 0.5, hence viewport (0.75, 0.75). Behind the camera the negative depth mirrors x and y, so
    // check z before using them.
    float x = local.x / (depth * tanHalf * aspect());
    float y = local.y / (depth * tanHalf);
    return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    Vector2 size = pixelSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

Vector3 Camera::ViewDirection(Vector2 viewport) const {
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // Viewport (0.75, 0.75) in that setup gives (1, 0.5, 1), which times depth 2 is (2, 1, 2)
    // again.
    return {(viewport.x * 2 - 1) * tanHalf * aspect(), (viewport.y * 2 - 1) * tanHalf, 1.0f};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector2 size = pixelSize();
    Vector2 viewport{size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f};
    // As the direction has z = 1, screen.z is depth along the forward axis, not distance from the
    // camera.
    return transform().position() + transform().rotation() * (ViewDirection(viewport) * screen.z);
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    Vector3 local = ViewDirection(viewport);
    Quaternion rot = transform().rotation();
    // Scaling the unnormalized direction puts the origin exactly on the near plane; off-centre
    // directions are longer than 1, hence the normalizing.
    return {transform().position() + rot * (local * nearClipPlane), (rot * local).Normalized()};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    Vector2 size = pixelSize();
    return ViewportPointToRay({size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f});
}

} // namespace engine
