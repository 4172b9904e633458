#pragma once
// The base of everything a canvas draws: a colour and whether the element takes pointer hits.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <memory>

namespace engine {

class RectTransform;
class Material;

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    // Changes the alpha alone, keeping red, green and blue.
    void SetAlpha(float a) { color_.a = a; }
    // A material the UI shader reads (see Material: "UI/Heartbeat", "UI/DamageFrame", "UI/Blur"); none
    // draws the plain image. Shared: changing its properties changes every graphic that carries it.
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) {
        raycastTarget_ = on;
        UiChanged();
    }

    RectTransform* rectTransform() const;

protected:
    explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

private:
    Color color_ = Color::White();
    std::shared_ptr<Material> material_;
    bool raycastTarget_;
};

} // namespace engine
