#pragma once
// Draws the UI toolkit's canvases through the UI batch: world-space canvases (names, health bars)
// projected from the camera, under the screen-space ones in their sorting order.
#include "app/window/GlRenderer.h"
#include "app/window/UiBatch.h"

#include <functional>
#include <optional>

namespace engine {
class Scene;
struct DrawItem;
class Canvas;
} // namespace engine

namespace holdout::window {

class Hud {
public:
    explicit Hud(UiBatch& batch);
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    void Draw(engine::Scene* scene, const CameraView& camera, int width, int height);

private:
    using Map = std::function<std::optional<engine::Vector2>(engine::Vector2 surface)>;
    void DrawItem(const engine::DrawItem& item, const Map& toScreen, float pixelsPerUnit, bool screenSpace);

    UiBatch& batch_;
};

} // namespace holdout::window
