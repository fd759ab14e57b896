#pragma once
// Physics layers: 32 of them, named by the project settings (ProjectSettings::layers). A LayerMask
// is a set of layers as bits. In documents a mask is written as a list of layer names
// (["Default", "Obstacle"]) or as an integer (-1 for every layer).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/data/fields.h"

namespace engine {

struct LayerMask {
    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t bits) : value(bits) {}
    constexpr operator int32_t() const { return value; }

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<uint32_t>(value) >> layer & 1u) != 0;
    }

    // The layer's index, or -1 when no layer has the name.
    static int NameToLayer(std::string_view name);
    // The layer's name, empty when it has none or is outside 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);

    static constexpr int32_t Everything = -1;
    static constexpr int32_t Nothing = 0;
};

template <>
struct ValueIO<LayerMask> {
    static void Read(const Json& j, LayerMask& out, const std::string& path, LoadContext& ctx);
    // A list of names when every set layer has one, otherwise the integer.
    static void Write(Json& j, const LayerMask& in, SaveContext&);
};

}  // namespace engine
