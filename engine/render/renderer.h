#pragma once
// Module render: drawing data (meshes to cameras); builds on platform, scene, time, data, math, core.
// Renderers: what draws a mesh with materials. Headless runs keep the data; a drawing backend
// walks Renderer::All().
//
// Materials: `sharedMaterials` are the assets (shared by every renderer using them);
// `materials()` gives this renderer its own copies, made on first access, which then take the
// assets' places (so sharedMaterials() returns the copies from then on). The assets stay
// untouched.
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/game_object.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
ENGINE_ENUM_NAMES(ShadowCastingMode, {ShadowCastingMode::Off, "Off"}, {ShadowCastingMode::On, "On"},
                  {ShadowCastingMode::TwoSided, "TwoSided"}, {ShadowCastingMode::ShadowsOnly, "ShadowsOnly"})

class MeshFilter : public Component {
  public:
    // The asset, shared with other filters.
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy of the mesh, made on first access (or a new empty mesh).
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> mesh);

    template <class V>
    void Fields(V& v) {
        v("mesh", sharedMesh_);
    }

  private:
    std::shared_ptr<Mesh> sharedMesh_;
    bool ownsMesh_ = false;
};

// A highlight outline drawn around a renderer; set by outline components or by code.
struct OutlineState {
    bool enabled = false;
    Color color = Color::white;
    float width = 2.0f;
};

class Renderer : public Behaviour {
  public:
    ~Renderer() override;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void setSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own copies (see above).
    const std::vector<std::shared_ptr<Material>>& materials();
    // Makes `materials` this renderer's own (no copies are made of them).
    void setMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> material();  // the first own copy, or nullptr without materials
    void setMaterial(std::shared_ptr<Material> material);

    // World-space box around what it draws (the mesh bounds through the node's transform).
    virtual Bounds bounds() const;
    // Whether it would draw: enabled, on an active object, with something to draw.
    bool IsVisible() const;
    // The mesh it draws (a filter's or its own), or nullptr.
    virtual const Mesh* DrawnMesh() const = 0;

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int lightmapIndex = -1;  // into LightmapSettings::lightmaps, -1 for none
    Vector4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    int sortingOrder = 0;
    OutlineState outline;

    // Enabled renderers on active objects, in the order they were enabled.
    static std::vector<Renderer*> All();

    template <class V>
    void Fields(V& v) {
        v("materials", materials_);
        v("shadowCastingMode", shadowCastingMode);
        v("receiveShadows", receiveShadows);
        v("lightmapIndex", lightmapIndex);
        v("lightmapScaleOffset", lightmapScaleOffset);
        v("sortingOrder", sortingOrder);
    }

    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;  // which entries are this renderer's copies
};

class MeshRenderer : public Renderer {
  public:
    const Mesh* DrawnMesh() const override;
};

// A renderer of a skinned mesh; headless runs do no skinning and use the mesh as it is.
class SkinnedMeshRenderer : public Renderer {
  public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("mesh", sharedMesh);
        v("bones", bones);
        v("rootBone", rootBone);
    }

    const Mesh* DrawnMesh() const override { return sharedMesh.get(); }
};

// The outline of an object: while enabled, the renderers on its object and below show an outline
// of `outlineColor`. Refresh() applies a changed colour or width.
class Outline : public Behaviour {
  public:
    Color outlineColor = Color::white;
    float outlineWidth = 2.0f;

    void Refresh();

    template <class V>
    void Fields(V& v) {
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
    }

    void OnEnable() override { Apply(true); }
    void OnDisable() override { Apply(false); }

  private:
    void Apply(bool on);
};

// Baked lighting of the loaded scene: lightmaps indexed by Renderer::lightmapIndex.
struct LightmapData {
    std::shared_ptr<Texture> lightmapColor;
    std::shared_ptr<Texture> lightmapDir;
    std::shared_ptr<Texture> shadowMask;
};

class LightmapSettings {
  public:
    static std::vector<LightmapData>& lightmaps();
    static void setLightmaps(std::vector<LightmapData> maps) { lightmaps() = std::move(maps); }
};

// A new object with a mesh filter holding the primitive and a mesh renderer with the default
// material. Colliders are up to the caller.
GameObject& CreatePrimitive(PrimitiveType type, const std::string& name = {});

}  // namespace engine
