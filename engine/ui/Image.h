#pragma once
// An image: a sprite (or a plain colour block without one), drawn simple or filled.
//
// Filled images show a part of their rectangle given by the fill amount (0..1):
//   Horizontal  origin 0 fills from the left, 1 from the right.
//   Vertical    origin 0 fills from the bottom, 1 from the top.
//   Radial180   a half turn about the middle of one edge: origin 0 bottom, 1 left, 2 top, 3 right.
//               Clockwise from the bottom edge's centre the fill starts at the left and sweeps over
//               the top to the right.
//   Radial360   a full turn about the centre, starting at origin 0 bottom, 1 right, 2 top, 3 left.
// The renderer draws the polygon FilledShape() gives, mapping local positions to sprite coordinates.
#include "engine/math/Vector.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <vector>

namespace engine {

struct Sprite;
class RenderTexture;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial180, Radial360 };

class Image : public Graphic {
public:
    Image() : Graphic(true) {}

    // A render texture shown instead of a sprite (a camera's target: the character preview).
    const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<RenderTexture> texture) { texture_ = std::move(texture); }
    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* s) { sprite_ = s; }
    ImageType type() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }

    // The visible polygon inside `rect` (local coordinates), counter-clockwise; empty when nothing shows.
    std::vector<Vector2> FilledShape(const Rect& rect) const;

private:
    const Sprite* sprite_ = nullptr;
    std::shared_ptr<RenderTexture> texture_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
};

} // namespace engine
