#pragma once
// Materials: a shader name and the named properties it reads (colours, floats, vectors, textures
// with an offset and a scale each), keywords and a render queue. Plain data, so the game and its
// tests run without a graphics device; drawing backends read it.
//
// A material loaded from content is a shared asset: renderers hand out their own copies through
// Renderer::materials, and game code that wants a copy makes one explicitly with
// `std::make_shared<Material>(original)`; a copy is destroyed explicitly with Destroy(material).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/render/texture.h"

namespace engine {

// A texture property: the texture and where on it the surface samples.
struct TextureProperty {
    std::shared_ptr<Texture> texture;
    Vector2 offset{0.0f, 0.0f};
    Vector2 scale{1.0f, 1.0f};

    template <class V>
    void Fields(V& v) {
        v("texture", texture);
        v("offset", offset);
        v("scale", scale);
    }
};

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Material : public Asset {
  public:
    Material();
    explicit Material(std::string shaderName);
    // A copy of every property, keyword and the render queue, under the same name. The copy is a
    // new material made in code: it has no resource path.
    explicit Material(const Material& source);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    // Materials in memory (assets and copies, destroyed ones not yet freed): a leak of copies
    // shows as a count that keeps growing.
    static size_t instanceCount();

    std::string shader = "Standard";
    int renderQueue = RenderQueue::Geometry;

    // Colours. Reading a property the material does not have gives the default value (opaque
    // black, 0, a zero vector, no texture, offset 0 and scale 1); setting one adds it.
    void SetColor(const std::string& name, const Color& value);
    Color GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const { return colors_.contains(name); }

    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasFloat(const std::string& name) const { return floats_.contains(name); }
    void SetInt(const std::string& name, int value) { SetFloat(name, float(value)); }
    int GetInt(const std::string& name) const;

    void SetVector(const std::string& name, const Vector4& value);
    Vector4 GetVector(const std::string& name) const;
    bool HasVector(const std::string& name) const { return vectors_.contains(name); }

    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& offset);
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vector2& scale);
    Vector2 GetTextureScale(const std::string& name) const;
    // Whether the material has a texture property of that name (with or without a texture).
    bool HasTexture(const std::string& name) const { return textures_.contains(name); }
    std::vector<std::string> GetTexturePropertyNames() const;

    // Any kind of property of that name.
    bool HasProperty(const std::string& name) const;

    // The main colour and texture: the first of the usual property names the material has
    // ("_Color", "_BaseColor" / "_MainTex", "_BaseMap", "_MainTexture"), else the first name.
    std::string mainColorProperty() const;
    std::string mainTextureProperty() const;
    Color color() const { return GetColor(mainColorProperty()); }
    void setColor(const Color& value) { SetColor(mainColorProperty(), value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(mainTextureProperty()); }
    void setMainTexture(std::shared_ptr<Texture> texture) {
        SetTexture(mainTextureProperty(), std::move(texture));
    }
    Vector2 mainTextureOffset() const { return GetTextureOffset(mainTextureProperty()); }
    void setMainTextureOffset(const Vector2& offset) { SetTextureOffset(mainTextureProperty(), offset); }
    Vector2 mainTextureScale() const { return GetTextureScale(mainTextureProperty()); }
    void setMainTextureScale(const Vector2& scale) { SetTextureScale(mainTextureProperty(), scale); }

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    // In the order they were enabled.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

    // Takes every property and keyword of `source`, keeping this material's shader and queue.
    void CopyPropertiesFromMaterial(const Material& source);

    // Moves on whenever a property or keyword changes (backends re-read).
    uint64_t version() const { return version_; }

    // {"shader": "Standard", "renderQueue": 2000, "colors": {"_Color": "#FFFFFFFF"}, "floats": {...},
    //  "vectors": {...}, "textures": {"_MainTex": {"texture": "Textures/Belt", "offset": [0, 0],
    //  "scale": [1, 1]}}, "keywords": ["_EMISSION"]}
    template <class V>
    void Fields(V& v) {
        v("shader", shader);
        v("renderQueue", renderQueue);
        v("colors", colors_);
        v("floats", floats_);
        v("vectors", vectors_);
        v("textures", textures_);
        v("keywords", keywords_);
    }

  private:
    friend void Destroy(Material& material);

    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, TextureProperty> textures_;
    std::vector<std::string> keywords_;
    uint64_t version_ = 0;
};

// Destroys a material made in code (a copy): it reads as absent (IsAlive false, Refs empty) from
// then on. Shared assets loaded from content are not destroyed; that is logged.
void Destroy(Material& material);
void Destroy(Material* material);
void Destroy(const std::shared_ptr<Material>& material);

}  // namespace engine
