/*
 * Stores a material's named properties in one map per kind and its keywords in a list. Getters
 * look a name up without adding it, while setters create the entry when needed and raise version_,
 * which tells readers to fetch the data again. Constructors and the destructor keep a shared
 * instance count. Destroy marks a material made in code as destroyed but leaves freeing it to its
 * owners, so it stays in the count until then.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace engine {

namespace {

// Uses find because operator[] would add the missing name and make the Has methods report it.
template <class Map>
auto ValueOr(const Map& map, const std::string& name, typename Map::mapped_type fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

size_t& Instances() {
    static size_t count = 0;
    return count;
}

}  // namespace

Material::Material() {
    ++Instances();
}

Material::Material(std::string shaderName) : shader(std::move(shaderName)) {
    ++Instances();
}

Material::~Material() {
    --Instances();
}

size_t Material::instanceCount() {
    return Instances();
}

// The base is built fresh instead of copied, so the copy gets no resource path and Destroy accepts
// it. The name is therefore carried over by hand, and version_ starts again at 0. Textures are
// shared with the source, not duplicated.
Material::Material(const Material& source)
    : Asset(),
      shader(source.shader),
      renderQueue(source.renderQueue),
      colors_(source.colors_),
      floats_(source.floats_),
      vectors_(source.vectors_),
      textures_(source.textures_),
      keywords_(source.keywords_) {
    ++Instances();
    name = source.name;
}

void Material::SetColor(const std::string& name, const Color& value) {
    colors_[name] = value;
    ++version_;
}
Color Material::GetColor(const std::string& name) const {
    return ValueOr(colors_, name, Color::black);
}

void Material::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
    ++version_;
}
float Material::GetFloat(const std::string& name) const {
    return ValueOr(floats_, name, 0.0f);
}
// Integers are stored as floats, so 2.9 set through SetFloat reads as 2, and whole numbers beyond
// 16777216 may lose precision.
int Material::GetInt(const std::string& name) const {
    return static_cast<int>(GetFloat(name));
}

void Material::SetVector(const std::string& name, const Vector4& value) {
    vectors_[name] = value;
    ++version_;
}
Vector4 Material::GetVector(const std::string& name) const {
    return ValueOr(vectors_, name, Vector4(0.0f));
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    // Replaces just the texture; an offset or scale set earlier stays.
    textures_[name].texture = std::move(texture);
    ++version_;
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}
void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
    // Adds the property if it is absent, so HasTexture becomes true while GetTexture still gives
    // null.
    textures_[name].offset = offset;
    ++version_;
}
Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2(0.0f) : it->second.offset;
}
void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
    textures_[name].scale = scale;
    ++version_;
}
Vector2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2(1.0f) : it->second.scale;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    for (const auto& entry : textures_) names.push_back(entry.first);
    return names;
}

bool Material::HasProperty(const std::string& name) const {
    return HasColor(name) || HasFloat(name) || HasVector(name) || HasTexture(name);
}

namespace {
// The order of the usual names decides, not the map's. With none present it takes the
// alphabetically first key, and for an empty map the first usual name, so setColor on a new
// material creates "_Color".
template <class Map, size_t N>
std::string FirstOf(const Map& map, const std::array<const char*, N>& usual) {
    for (const char* candidate : usual)
        if (map.contains(candidate)) return candidate;
    return map.empty() ? usual[0] : map.begin()->first;
}
}  // namespace

std::string Material::mainColorProperty() const {
    return FirstOf(colors_, std::array{"_Color", "_BaseColor"});
}
std::string Material::mainTextureProperty() const {
    return FirstOf(textures_, std::array{"_MainTex", "_BaseMap", "_MainTexture"});
}

void Material::EnableKeyword(const std::string& keyword) {
    // Keeps keywords unique and spares readers a refresh when nothing changed.
    if (IsKeywordEnabled(keyword)) return;
    keywords_.push_back(keyword);
    ++version_;
}
void Material::DisableKeyword(const std::string& keyword) {
    if (std::erase(keywords_, keyword) > 0) ++version_;
}
bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
    // Copying from itself would change nothing but still raise the version.
    if (&source == this) return;
    colors_ = source.colors_;
    floats_ = source.floats_;
    vectors_ = source.vectors_;
    textures_ = source.textures_;
    keywords_ = source.keywords_;
    ++version_;
}

void Destroy(Material& material) {
    // A resource path marks a material loaded from content, which other users may share, so it is
    // refused and logged.
    if (!material.resourcePath().empty()) {
        Log::Error("Destroy: " + material.ToString() + " is a shared asset; it is not destroyed");
        return;
    }
    material.MarkDestroyed();
}

void Destroy(Material* material) {
    // Null is ignored, which also covers an empty shared_ptr passed to the overload below.
    if (material) Destroy(*material);
}

void Destroy(const std::shared_ptr<Material>& material) {
    Destroy(material.get());
}

}  // namespace engine

ENGINE_REGISTER(engine::Material) {}
