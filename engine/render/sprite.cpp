/*
 * Builds sprites from checked arguments and converts their pixel rects to texture coordinates.
 */
#include "engine/render/sprite.h"

#include <stdexcept>

#include "engine/data/registry.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, const Vector4& border) {
    if (rect.width <= 0 || rect.height <= 0)
        throw std::invalid_argument("a sprite's rect needs a positive size");
    if (pixelsPerUnit <= 0) throw std::invalid_argument("a sprite needs a positive pixelsPerUnit");
    // Without a sized texture there is nothing to compare with, so a rect of positive size passes.
    // On a texture 64 wide, x 32 with width 32 ends at 64 and still fits.
    if (texture && texture->width() > 0 &&
        (rect.xMin() < 0 || rect.yMin() < 0 || rect.xMax() > float(texture->width()) ||
         rect.yMax() > float(texture->height())))
        throw std::invalid_argument("the sprite's rect lies outside texture " + texture->name);
    auto sprite = std::make_shared<Sprite>();
    // Has to read the name before the move below empties texture.
    if (texture) sprite->name = texture->name;
    sprite->texture = std::move(texture);
    sprite->rect = rect;
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->border = border;
    return sprite;
}

// On a 128 x 64 texture the rect (32, 16, 64, 32) becomes (0.25, 0.25, 0.5, 0.5).
Rect Sprite::textureRect() const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return Rect(0, 0, 1, 1);
    const float w = float(texture->width());
    const float h = float(texture->height());
    return Rect(rect.x / w, rect.y / h, rect.width / w, rect.height / h);
}

}  // namespace engine

ENGINE_REGISTER(engine::Sprite) {}
