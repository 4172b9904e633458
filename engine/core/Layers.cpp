/*
 * Keeps one process-wide table of 32 layer names, indexed by layer number, which lookups, renames
 * and mask building share. An empty string marks an unnamed layer.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::kCount>& Layers::names() {
    static std::array<std::string, kCount> n = [] {
        std::array<std::string, kCount> d;
        d[0] = "Default";
        d[1] = "TransparentFX";
        d[2] = "Ignore Raycast";
        d[4] = "Water";
        d[5] = "UI";
        return d;
    }();
    return n;
}

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match slot 3 of
    // the default table.
    if (name.empty()) return -1;
    auto& n = names();
    for (int i = 0; i < kCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    return layer >= 0 && layer < kCount ? names()[layer] : empty;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) names()[layer] = std::move(name);
}

LayerMask Layers::Mask(std::initializer_list<std::string_view> list) {
    LayerMask m;
    // An unknown name gives -1, which LayerMask::Of turns into 0. With the default names, "Water"
    // and "UI" give 16 | 32 = 48.
    for (auto name : list) m = m | LayerMask::Of(NameToLayer(name));
    return m;
}

void Layers::ResetToDefaults() {
    auto& n = names();
    for (auto& s : n) s.clear();
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

} // namespace engine
