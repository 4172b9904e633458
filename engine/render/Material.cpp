/*
 * Keeps named properties in maps and flattens the ones needed for drawing into a cached
 * Appearance. Each setter raises version_, and appearance() rebuilds the cache only when that
 * number differs from the one it was built for. The maps compare string_view keys directly, so a
 * std::string key is made only when a new name is inserted.
 */
#include "engine/render/Material.h"

namespace engine {

bool Material::HasProperty(std::string_view name) const {
    return floats_.find(name) != floats_.end() || colors_.find(name) != colors_.end() ||
           textures_.find(name) != textures_.end();
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
    ++version_;
}

Color Material::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view name, Color value) {
    auto it = colors_.find(name);
    if (it == colors_.end())
        colors_.emplace(std::string(name), value);
    else
        it->second = value;
    ++version_;
}

const std::string& Material::GetTexture(std::string_view name) const {
    // The result is a reference, so an absent name needs a string that outlives the call.
    static const std::string none;
    auto it = textures_.find(name);
    return it == textures_.end() ? none : it->second;
}

void Material::SetTexture(std::string_view name, std::string textureName) {
    auto it = textures_.find(name);
    if (it == textures_.end())
        textures_.emplace(std::string(name), std::move(textureName));
    else
        it->second = std::move(textureName);
    ++version_;
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    // Turning off a keyword that is not on leaves the version alone, so the cached appearance
    // stays valid.
    if (it == keywords_.end()) return;
    keywords_.erase(it);
    ++version_;
}

const Material::Appearance& Material::appearance() const {
    // appearanceVersion_ starts at the largest uint64_t, so a new material at version 0 still gets
    // its first build. A rebuild writes mutable members despite the const, so threads must not
    // race to trigger it.
    if (appearanceVersion_ == version_) return appearance_;
    appearance_.color = color();
    if (auto it = colors_.find("_fColor"); it != colors_.end())
        appearance_.color = appearance_.color * it->second;
    appearance_.emission = Color::Black();
    if (IsKeywordEnabled(kEmission)) {
        auto it = colors_.find("_EmissionColor");
        // Without its own emission colour the material glows in its tinted colour, so the tint
        // must be applied first.
        appearance_.emission = it != colors_.end() ? it->second : appearance_.color;
    }
    auto cut = floats_.find("_Height");
    // The flag tells a cut at height 0 from no cut, which GetFloat would both report as 0.
    appearance_.hasCut = cut != floats_.end();
    appearance_.cut = appearance_.hasCut ? cut->second : 0.0f;
    auto origin = floats_.find("_HeightOrigin");
    appearance_.hasCutOrigin = origin != floats_.end();
    appearance_.cutOrigin = appearance_.hasCutOrigin ? origin->second : 0.0f;
    appearanceVersion_ = version_;
    return appearance_;
}

} // namespace engine
