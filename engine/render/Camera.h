#pragma once
// A perspective camera on its object's pose, looking along the object's forward axis (+Z), with +Y up
// on the screen. Screen points are in pixels of Input::screenSize(), origin at the bottom-left.
//
// The main camera is the first enabled camera (in enabling order) of the current scene on an object
// tagged "MainCamera", else the first enabled camera of the current scene, else any enabled camera.
// The camera brain (CameraBrain.h) drives it from the live virtual camera every frame.
//
// A camera with a target texture is not the main camera: the renderer draws what it sees of the layers in
// its culling mask into the texture before the main view, every frame while it is enabled, and a UI image
// carrying the texture shows it (the main menu's character preview).
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderTexture.h"

#include <memory>
#include <vector>

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction; // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Off-screen cameras only: what they draw into, the layers they draw (bit n for layer n), and the
    // colour behind what they draw (a clear alpha lets the UI behind show through).
    std::shared_ptr<RenderTexture> targetTexture;
    uint32_t cullingMask = ~0u;
    Color backgroundColor = Color(0, 0, 0, 0);

    ~Camera() override;

    static Camera* Main();
    // Every enabled camera, in enabling order.
    static const std::vector<Camera*>& AllCameras();

    // Width over height of the screen (1 when the screen size is not usable).
    float aspect() const;
    Vector2 pixelSize() const;

    // World to camera space: the camera at the origin looking down +Z.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // x, y: 0..1 across the view (bottom-left 0, 0); z: distance in front of the camera along its
    // forward axis (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // x, y in pixels; z as above.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The point `screen.z` units in front of the camera under the pixel (screen.x, screen.y).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // From the near plane through the pixel, away from the camera.
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Direction in camera space through a viewport point, with z = 1.
    Vector3 ViewDirection(Vector2 viewport) const;
};

} // namespace engine
