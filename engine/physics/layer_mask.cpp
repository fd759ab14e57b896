/*
 * Converts between layer names, layer indices and 32-bit masks, with the names taken from the
 * project settings. Reading a document fails on an unknown name, while GetMask skips it. Writing
 * prefers names and falls back to the integer.
 */
#include "engine/physics/layer_mask.h"

#include "engine/data/project_settings.h"

namespace engine {

int LayerMask::NameToLayer(std::string_view name) {
    return ProjectSettings::Get().LayerIndex(name);
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return ProjectSettings::Get().LayerName(layer);
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // The 1 is unsigned so that layer 31 can set the top bit without signed overflow.
        if (layer >= 0) bits |= 1u << layer;
    }
    return static_cast<int32_t>(bits);
}

void ValueIO<LayerMask>::Read(const Json& j, LayerMask& out, const std::string& path, LoadContext& ctx) {
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        // Both spellings of a full mask are accepted: -1 and 4294967295 each end as 32 set bits.
        if (v < INT32_MIN || v > UINT32_MAX) ctx.Fail(path, "layer mask out of range");
        out.value = static_cast<int32_t>(static_cast<uint32_t>(v));
        return;
    }
    if (!j.is_array()) detail::Expected(j, path, ctx, "a list of layer names or an integer mask");
    uint32_t bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        if (!j[i].is_string()) detail::Expected(j[i], at, ctx, "a layer name");
        const int layer = LayerMask::NameToLayer(j[i].get<std::string>());
        if (layer < 0) ctx.Fail(at, "unknown layer \"" + j[i].get<std::string>() + "\"");
        bits |= 1u << layer;
    }
    out.value = static_cast<int32_t>(bits);
}

void ValueIO<LayerMask>::Write(Json& j, const LayerMask& in, SaveContext&) {
    Json names = Json::array();
    for (int layer = 0; layer < 32; ++layer) {
        if (!in.Contains(layer)) continue;
        const std::string name = LayerMask::LayerToName(layer);
        // One set layer without a name turns the whole mask into an integer, since a list of names
        // could not carry that bit.
        if (name.empty()) {
            j = in.value;
            return;
        }
        names.push_back(name);
    }
    j = std::move(names);
}

}  // namespace engine
