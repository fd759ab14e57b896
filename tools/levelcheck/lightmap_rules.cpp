/*
 * Walks the baked lighting data under a root and appends a message for each entry whose
 * references, lightmap index or UV count do not fit together. One entry can give several messages,
 * since the renderer, the lightmap and the mesh are checked independently.
 */
#include "tools/levelcheck/lightmap_rules.h"

#include "game/core/template_lightmap_data.h"

namespace stash {

namespace {

std::string PathTo(const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    return parent ? PathTo(parent->gameObject()) + "/" + o.name : o.name;
}

}  // namespace

void CheckLightmapData(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const auto* data : root.GetComponentsInChildren<game::TemplateLightmapData>(true)) {
        const std::string at = PathTo(data->gameObject()) + ": TemplateLightmapData";
        if (!data->lightMappedMaterial) problems.push_back(at + " has no lightMappedMaterial");
        for (size_t i = 0; i < data->m_RendererInfo.size(); ++i) {
            const game::RendererInfo& info = data->m_RendererInfo[i];
            // Entries without a filter or UVs are left alone in play.
            if (!info.meshFilter || info.uv.empty()) continue;
            const std::string entry = at + " m_RendererInfo[" + std::to_string(i) + "]";
            if (!info.renderer) problems.push_back(entry + " names no renderer");
            // The negative test must come before the cast, which would turn -1 into a huge number,
            // and the lookup below is reached only once the index is in range. With 2 lightmaps,
            // index 1 is looked up and index 2 is reported as outside.
            if (info.lightmapIndex < 0 || size_t(info.lightmapIndex) >= data->m_Lightmaps.size())
                problems.push_back(entry + ": lightmapIndex " + std::to_string(info.lightmapIndex) +
                                   " is outside m_Lightmaps (" + std::to_string(data->m_Lightmaps.size()) +
                                   ")");
            else if (!data->m_Lightmaps[size_t(info.lightmapIndex)])
                problems.push_back(entry + ": lightmap " + std::to_string(info.lightmapIndex) +
                                   " is missing");
            const auto& mesh = info.meshFilter->sharedMesh();
            // A filter without a mesh counts as 0 vertices. Entries with no UVs were skipped
            // above, so such a filter is always reported, for example as 4 uv for 0 vertices.
            const size_t vertices = mesh ? size_t(mesh->vertexCount()) : 0;
            if (info.uv.size() != vertices)
                problems.push_back(entry + ": " + std::to_string(info.uv.size()) + " uv for the " +
                                   std::to_string(vertices) + " vertices of " +
                                   PathTo(info.meshFilter->gameObject()) + "'s mesh (bake it again)");
        }
    }
}

}  // namespace stash
