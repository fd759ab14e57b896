/*
 * Dresses a piece's renderers in lightmapped copies of one template material and gives their
 * meshes the lightmap coordinates. ApplyLightmaps runs at creation, after scene loads while
 * enabled, and by name as an operation; it hands each entry to ApplyEntry, which checks everything
 * before changing anything. copies_ runs parallel to m_RendererInfo and remembers what each
 * renderer was given, which is how a repeated pass recognises its own work.
 */
#include "game/core/template_lightmap_data.h"

#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/scene.h"

namespace game {

namespace {

// The base texture a worn material carries: its "_BaseMap"; a lightmapped one (a copy of the
// template material, or a renderer's instance of such a copy) already holds it as "_MainTex".
std::shared_ptr<engine::Texture> BaseOf(const engine::Material* worn, const engine::Material& lightmapped) {
    if (!worn) return nullptr;
    // The shader comparison keeps this to lightmapped materials; another material without
    // "_BaseMap" goes on to the ordinary lookup below.
    if (!worn->HasTexture("_BaseMap") && worn->shader == lightmapped.shader)
        return worn->GetTexture("_MainTex");
    return worn->GetTexture("_BaseMap");
}

}  // namespace

void TemplateLightmapData::Awake() {
    ApplyLightmaps();
}

void TemplateLightmapData::OnEnable() {
    // A listener called in the same notification may have disabled it since.
    engine::SceneManager::AddSceneLoadedListener(*this, [this](engine::Scene&) {
        if (enabled()) ApplyLightmaps();
    });
}

void TemplateLightmapData::OnDisable() {
    engine::SceneManager::RemoveSceneLoadedListeners(*this);
}

const std::vector<std::shared_ptr<engine::Material>>& TemplateLightmapData::copiesOf(size_t index) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<std::shared_ptr<engine::Material>> none;
    return index < copies_.size() ? copies_[index] : none;
}

void TemplateLightmapData::ApplyLightmaps() {
    if (!lightMappedMaterial) {
        engine::Log::Error("TemplateLightmapData on " + gameObject().name +
                               ": no lightMappedMaterial; its renderers keep their materials",
                           this);
        return;
    }
    // Must precede the loop, since ApplyEntry indexes copies_ by entry number.
    copies_.resize(m_RendererInfo.size());
    for (size_t i = 0; i < m_RendererInfo.size(); ++i) ApplyEntry(i);
}

void TemplateLightmapData::ApplyEntry(size_t index) {
    const RendererInfo& info = m_RendererInfo[index];
    if (!info.meshFilter || info.uv.empty()) return;
    const std::string entry =
        "TemplateLightmapData on " + gameObject().name + ": m_RendererInfo[" + std::to_string(index) + "]";
    engine::Renderer* renderer = info.renderer.get();
    if (!renderer) {
        engine::Log::Error(entry + " has no renderer; skipped", this);
        return;
    }
    // The sign is tested before the cast: the default -1 would otherwise turn into a huge index.
    if (info.lightmapIndex < 0 || size_t(info.lightmapIndex) >= m_Lightmaps.size()) {
        engine::Log::Error(entry + ": lightmapIndex " + std::to_string(info.lightmapIndex) +
                               " is outside m_Lightmaps (" + std::to_string(m_Lightmaps.size()) +
                               " lightmaps); skipped",
                           this);
        return;
    }
    const auto& shared = info.meshFilter->sharedMesh();
    const size_t vertices = shared ? size_t(shared->vertexCount()) : 0;
    // A filter without a mesh counts as 0 vertices, so its coordinates are refused too. A mesh of
    // 24 vertices needs exactly 24.
    if (info.uv.size() != vertices) {
        engine::Log::Error(entry + ": uv has " + std::to_string(info.uv.size()) +
                               " coordinates for a mesh of " + std::to_string(vertices) +
                               " vertices; skipped",
                           this);
        return;
    }

    auto& made = copies_[index];
    const auto& current = renderer->sharedMaterials();
    // Still wearing what this component gave it: a second pass would copy the copies, which
    // carry no "_BaseMap".
    if (!current.empty() && current == made) return;

    std::vector<std::shared_ptr<engine::Material>> copies;
    copies.reserve(current.size());
    for (const auto& worn : current) {
        // One copy per material slot, empty slots included, so the slot order and count stay the
        // same.
        auto copy = std::make_shared<engine::Material>(*lightMappedMaterial);
        copy->name = lightMappedMaterial->name + " (" + (worn ? worn->name : std::string("none")) + ")";
        copy->SetTexture("_MainTex", BaseOf(worn.get(), *lightMappedMaterial));
        copy->SetTexture("_LightMap", m_Lightmaps[size_t(info.lightmapIndex)]);
        copies.push_back(std::move(copy));
    }
    // Only now, after the new copies have taken their textures: a renderer with just some slots
    // replaced may still wear old copies, whose "_MainTex" was read above.
    for (const auto& old : made) engine::Destroy(old);
    renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
    renderer->setMaterials(copies);
    made = std::move(copies);
    // Channel 1 is the second UV set. Going through mesh() and not sharedMesh() keeps the
    // coordinates off other users of the shared mesh.
    info.meshFilter->mesh()->SetUVs(1, info.uv);
}

ENGINE_REGISTER(TemplateLightmapData) {
    type.Op("ApplyLightmaps", &TemplateLightmapData::ApplyLightmaps);
}

}  // namespace game
