#pragma once
// Baked lighting carried by a level piece itself: its lightmaps and its renderers' lightmap
// coordinates (filled by tools/lightbake), applied when it is made and after every scene load.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

struct RendererInfo {
    engine::Ref<engine::Renderer> renderer;
    int32_t lightmapIndex = -1;
    engine::Ref<engine::MeshFilter> meshFilter;
    std::vector<engine::Vector2> uv;  // one per vertex of the filter's mesh
    engine::Vector4 lightmapOffsetScale{1.0f, 1.0f, 0.0f, 0.0f};

    template <class V>
    void Fields(V& v) {
        v("renderer", renderer);
        v("lightmapIndex", lightmapIndex);
        v("meshFilter", meshFilter);
        v("uv", uv);
        v("lightmapOffsetScale", lightmapOffsetScale);
    }
};

struct LightInfo {
    engine::Ref<engine::Light> light;
    int32_t lightmapBaketype = 0;
    int32_t mixedLightingMode = 0;

    template <class V>
    void Fields(V& v) {
        v("light", light);
        v("lightmapBaketype", lightmapBaketype);
        v("mixedLightingMode", mixedLightingMode);
    }
};

class TemplateLightmapData : public engine::Behaviour {
  public:
    std::vector<RendererInfo> m_RendererInfo;
    std::vector<std::shared_ptr<engine::Texture2D>> m_Lightmaps;
    std::vector<std::shared_ptr<engine::Texture2D>> m_LightmapsDir;  // kept for the bake, unused here
    std::vector<std::shared_ptr<engine::Texture2D>> m_ShadowMasks;   // kept for the bake, unused here
    std::vector<LightInfo> m_LightInfo;                              // kept for the bake, unused here
    std::shared_ptr<engine::Material> lightMappedMaterial;

    // Gives every listed renderer copies of lightMappedMaterial carrying its materials'
    // "_BaseMap" as "_MainTex" and its lightmap as "_LightMap", shadows off, and its mesh filter's
    // own mesh the second UVs. Entries without a filter or UVs are left as they are; an entry with
    // no renderer, a lightmap index outside m_Lightmaps or UVs not of the mesh's vertex count is
    // skipped with an error. A renderer still wearing the copies this component gave it is left
    // alone, so applying again changes nothing; one that was given other materials since is
    // applied afresh and the copies it wore before are destroyed.
    void ApplyLightmaps();

    // The copies this component made for entry `index` and still keeps (tests).
    const std::vector<std::shared_ptr<engine::Material>>& copiesOf(size_t index) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("m_RendererInfo", m_RendererInfo);
        v("m_Lightmaps", m_Lightmaps);
        v("m_LightmapsDir", m_LightmapsDir);
        v("m_ShadowMasks", m_ShadowMasks);
        v("m_LightInfo", m_LightInfo);
        v("lightMappedMaterial", lightMappedMaterial);
    }

  private:
    void ApplyEntry(size_t index);

    std::vector<std::vector<std::shared_ptr<engine::Material>>> copies_;  // by entry
};

}  // namespace game
