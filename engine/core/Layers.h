#pragma once
// The 32 named physics layers and masks built from their names.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask All() { return {0xffffffffu}; }
    static constexpr LayerMask None() { return {0}; }
    static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return {value | o.value}; }
    constexpr LayerMask operator&(LayerMask o) const { return {value & o.value}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

class Layers {
public:
    static constexpr int kCount = 32;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    // Unknown names add nothing to the mask.
    static LayerMask Mask(std::initializer_list<std::string_view> names);
    static void ResetToDefaults();

private:
    static std::array<std::string, kCount>& names();
};

} // namespace engine
