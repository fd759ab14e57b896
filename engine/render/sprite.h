#pragma once
// Sprites: a rectangle of a texture shown by images, with a pivot and, for nine-sliced images,
// a border that keeps its size when the image stretches.
#include <memory>

#include "engine/data/fields.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite : public Asset {
  public:
    Sprite() = default;

    // A sprite over `rect` (pixels of the texture, from its lower-left corner). `pivot` is
    // relative to the rect: (0, 0) lower-left, (0.5, 0.5) the centre. `border` is left, bottom,
    // right, top in pixels. Throws std::invalid_argument for a rect outside a sized texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          const Vector2& pivot = Vector2(0.5f, 0.5f),
                                          float pixelsPerUnit = 100.0f,
                                          const Vector4& border = Vector4(0.0f));

    std::shared_ptr<Texture> texture;
    Rect rect{};
    Vector2 pivot{0.5f, 0.5f};  // relative to rect
    Vector4 border{0.0f};       // left, bottom, right, top, in pixels
    float pixelsPerUnit = 100.0f;

    // The pivot in pixels from the rect's lower-left corner.
    Vector2 pivotPixels() const { return Vector2(pivot.x * rect.width, pivot.y * rect.height); }
    // The size in world units.
    Vector2 worldSize() const { return rect.size() / pixelsPerUnit; }
    // The rect in texture coordinates (0..1); the unit square when there is no sized texture.
    Rect textureRect() const;
    bool HasBorder() const { return border != Vector4(0.0f); }

    // {"texture": "UI/Icons", "rect": {"x": 0, "y": 0, "width": 64, "height": 64}, "pivot": [0.5, 0.5],
    //  "border": [0, 0, 0, 0], "pixelsPerUnit": 100}; without a rect, the whole texture.
    template <class V>
    void Fields(V& v) {
        v("texture", texture);
        v("rect", rect);
        v("pivot", pivot);
        v("border", border);
        v("pixelsPerUnit", pixelsPerUnit);
        if constexpr (V::isReading) {
            if (!v.json().contains("rect") && texture)
                rect = Rect(0, 0, float(texture->width()), float(texture->height()));
        }
    }
};

}  // namespace engine
