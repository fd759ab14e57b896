/*
 * Manages the meshes and materials that scene objects draw with, and the list of renderers to
 * walk. Enabling adds a renderer to that list; disabling or destroying removes it, as the list
 * holds plain pointers. Filters and renderers hold shared assets until an own copy is asked for,
 * which then replaces the asset in its slot; a flag beside the slot stops a second copy. Outline
 * settings are pushed into the renderers.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/data/registry.h"

namespace engine {

namespace {

std::vector<Renderer*>& Enabled() {
    static std::vector<Renderer*> list;
    return list;
}

std::shared_ptr<Material> DefaultMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>("Standard");
        m->name = "Default-Material";
        m->SetColor("_Color", Color::white);
        return m;
    }();
    return material;
}

}  // namespace

// ---- mesh filter ---------------------------------------------------------------------------------

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    ownsMesh_ = false;
}

// The first call copies the shared mesh, so "Cube" becomes "Cube Instance" and edits no longer
// reach other filters. Later calls return the same copy until a setter replaces it.
std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!ownsMesh_) {
        if (sharedMesh_) {
            auto copy = std::make_shared<Mesh>(*sharedMesh_);
            copy->name = sharedMesh_->name + " Instance";
            sharedMesh_ = std::move(copy);
        } else {
            sharedMesh_ = std::make_shared<Mesh>();
        }
        ownsMesh_ = true;
    }
    return sharedMesh_;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    // A null mesh is not owned, so the next mesh() call creates an empty one instead of returning
    // null.
    ownsMesh_ = sharedMesh_ != nullptr;
}

// ---- renderers -----------------------------------------------------------------------------------

Renderer::~Renderer() {
    std::erase(Enabled(), this);
}

void Renderer::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Renderer::OnDisable() {
    std::erase(Enabled(), this);
}

// Returns a copy of the list, so renderers may be enabled or disabled while a caller walks it.
std::vector<Renderer*> Renderer::All() {
    return Enabled();
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    own_.assign(materials_.size(), false);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        own_.assign(1, false);
    } else {
        materials_[0] = std::move(material);
        // Fields fills materials_ without touching own_, so the lengths can differ until this
        // resize.
        own_.resize(materials_.size(), false);
        own_[0] = false;
    }
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    own_.resize(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (own_[i] || !materials_[i]) continue;
        auto copy = std::make_shared<Material>(*materials_[i]);
        copy->name = materials_[i]->name + " (Instance)";
        materials_[i] = std::move(copy);
        own_[i] = true;
    }
    return materials_;
}

void Renderer::setMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    own_.assign(materials_.size(), true);
}

// Goes through materials(), so the first call makes own copies for the other slots too.
std::shared_ptr<Material> Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list[0];
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
    setSharedMaterial(std::move(material));
    own_[0] = true;
}

Bounds Renderer::bounds() const {
    const Mesh* mesh = DrawnMesh();
    const Transform& t = transform();
    if (!mesh) return Bounds(t.position(), Vector3(0.0f));
    const Bounds& local = mesh->bounds();
    // The eight corners through the transform give the world box.
    Vector3 lo(Infinity), hi(-Infinity);
    // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 gives (+, -, +). All eight corners
    // are needed because a rotated box can reach its world extreme at any of them.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner =
            local.center +
            local.extents * Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        const Vector3 p = t.TransformPoint(corner);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

bool Renderer::IsVisible() const {
    return IsActiveAndEnabled() && DrawnMesh() != nullptr && !materials_.empty();
}

const Mesh* MeshRenderer::DrawnMesh() const {
    const auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh().get() : nullptr;
}

// ---- outline -------------------------------------------------------------------------------------

void Outline::Apply(bool on) {
    // Colour and width are copied, so later changes to them, and renderers added below afterwards,
    // wait for the next Apply.
    for (Renderer* r : GetComponentsInChildren<Renderer>(true)) {
        r->outline.enabled = on;
        r->outline.color = outlineColor;
        r->outline.width = outlineWidth;
    }
}

// Passes the current state on, so refreshing a disabled outline does not switch it on.
void Outline::Refresh() {
    Apply(IsActiveAndEnabled());
}

std::vector<LightmapData>& LightmapSettings::lightmaps() {
    static std::vector<LightmapData> maps;
    return maps;
}

GameObject& CreatePrimitive(PrimitiveType type, const std::string& name) {
    GameObject& o = GameObject::Create(name.empty() ? EnumToString(type) : name);
    // Each call builds a new mesh, while the default material is one object shared by these
    // primitives; material() gives a renderer its own copy to change.
    o.AddComponent<MeshFilter>().setSharedMesh(Mesh::CreatePrimitive(type));
    o.AddComponent<MeshRenderer>().setSharedMaterial(DefaultMaterial());
    return o;
}

}  // namespace engine

ENGINE_REGISTER(engine::MeshFilter) {}
ENGINE_REGISTER(engine::Renderer) {}
ENGINE_REGISTER(engine::MeshRenderer) {}
ENGINE_REGISTER(engine::SkinnedMeshRenderer) {}
ENGINE_REGISTER(engine::Outline) {
    type.Op("Refresh", &engine::Outline::Refresh);
}
