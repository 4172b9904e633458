#pragma once
// Draws the UI toolkit's canvases through the UI batch: world-space canvases (names, health bars)
// projected from the camera, under the screen-space ones in their sorting order.
#include "app/window/GlRenderer.h"
#include "app/window/UiBatch.h"
#include "engine/ui/DrawList.h"

#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Scene;
class Canvas;
} // namespace engine

namespace holdout::window {

class Hud {
public:
    explicit Hud(UiBatch& batch);
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // In two steps: Prepare finds the canvases to draw, in order, and brings the transforms of the
    // world-space ones up to date; DrawPrepared then lays them out into the batch. DrawPrepared reads no
    // other transform and touches no GL state, so it may run beside the frame builder's gathering.
    void Prepare(engine::Scene* scene, const CameraView& camera, int width, int height);
    void DrawPrepared();

private:
    // Surface coordinates of a canvas to screen pixels: the identity on screen-space canvases, the
    // camera's projection of the (possibly camera-facing) canvas plane on world-space ones.
    struct Map {
        bool world = false;
        // The canvas's origin and its two axes (one surface unit each) in clip space: the plane maps
        // linearly there, so each point costs two multiply-adds per coordinate and one divide.
        engine::Vector4 origin, axisX, axisY;
        float width = 0, height = 0;
        static Map World(const engine::Matrix4x4& viewProj, engine::Vector3 origin, engine::Vector3 axisX,
                         engine::Vector3 axisY, float width, float height);
        std::optional<engine::Vector2> operator()(engine::Vector2 s) const;
    };
    void DrawItem(const engine::DrawItem& item, const Map& toScreen, float pixelsPerUnit, bool screenSpace);

    UiBatch& batch_;
    std::vector<engine::Vector2> screenScratch_, localScratch_;
    std::vector<engine::DrawItem> items_; // reused by every canvas
    struct WorldCanvas {
        float distance; // squared, from the camera
        int order;
        size_t index; // as registered
        engine::Canvas* canvas;
    };
    // Reused every frame.
    std::vector<engine::Canvas*> canvases_, screen_;
    std::vector<WorldCanvas> world_;
    // From Prepare, for DrawPrepared.
    CameraView camera_;
    engine::Matrix4x4 viewProj_;
    int width_ = 0, height_ = 0;
};

} // namespace holdout::window
