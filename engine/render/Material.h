#pragma once
// A material: a colour and named float, colour and texture properties with keywords. The renderer reads
//   "_Color"          the main colour (also `color()`),
//   "_fColor"         a tint multiplied with it (placement previews),
//   "_Height"         a cut height: fragments above it are not drawn (see-through of occluders), with a
//                     dithered soft edge just below it; "_HeightOrigin" the world height it counts from,
//   "_EmissionColor"  the glow added while the keyword "_EMISSION" is on,
//   "_Speed", "_Range" the heartbeat line's scroll speed and amplitude.
// Materials are shared by pointer: changing one changes every renderer that uses it.
//
// On a UI image the material's shader picks what the UI shader draws in the image's rectangle, tinted by
// the image's colour times "_Color":
//   "UI/Default"      the image as it is,
//   "UI/Heartbeat"    a scrolling heart trace: "_Speed" beats per second, "_Range" its height (0..1 of the
//                     rectangle), "_Width" the line's thickness (0..1 of the height, default 0.06),
//   "UI/DamageFrame"  a ragged frame darkening the edges: "_Width" how far in (0..0.5 of the shorter side,
//                     default 0.25), "_Softness" its fade (default 0.5),
//   "UI/Blur"         the screen behind the image, blurred by "_Radius" pixels (default 8) and tinted; the
//                     image's alpha is how much of the blur shows (a blur flash fades it out).
#include "engine/math/Color.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Material {
public:
    static constexpr std::string_view kEmission = "_EMISSION";

    Material() = default;
    explicit Material(Color color) { SetColor("_Color", color); }
    static std::shared_ptr<Material> Create(Color color) { return std::make_shared<Material>(color); }
    // A copy with its own properties (a renderer's own material instance).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    // The shader the material is drawn with; UI images read the "UI/..." names above.
    const std::string& shader() const { return shader_; }
    void SetShader(std::string name) {
        shader_ = std::move(name);
        ++version_;
    }

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

    bool HasProperty(std::string_view name) const;
    // Absent properties read as 0, white and "" respectively.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    const std::string& GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::string textureName);

    void EnableKeyword(std::string_view keyword) {
        keywords_.emplace(keyword);
        ++version_;
    }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }

    // Whether the material is drawn blended (its colour's alpha is below 1).
    bool transparent() const { return color().a < 0.999f; }

    // What the renderer reads, recomputed only when the material changes.
    struct Appearance {
        Color color;    // "_Color" tinted by "_fColor"
        Color emission; // black unless "_EMISSION" is on
        bool hasCut = false;
        float cut = 0; // "_Height"
        bool hasCutOrigin = false;
        float cutOrigin = 0; // "_HeightOrigin": the world height a positive cut is measured from
    };
    const Appearance& appearance() const;
    // The appearance if it is up to date, else null: reads only, so that several threads may ask at once
    // while the material does not change.
    const Appearance* currentAppearance() const {
        return appearanceVersion_ == version_ ? &appearance_ : nullptr;
    }
    // Changes whenever a property or keyword changes.
    uint64_t version() const { return version_; }

private:
    std::string shader_ = "Standard";
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, std::string, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
    uint64_t version_ = 0;
    mutable Appearance appearance_;
    mutable uint64_t appearanceVersion_ = ~uint64_t{0};
};

} // namespace engine
