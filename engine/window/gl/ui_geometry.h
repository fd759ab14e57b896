#pragma once
// The interface's geometry, on the CPU: triangles for simple, sliced and filled images, in
// screen pixels. Kept apart from OpenGL so it can be checked without a context.
#include <array>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/graphic.h"

namespace engine::gl {

struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// A rect on screen: its lower-left corner and its two edges (a parallelogram when rotated).
struct ScreenRect {
    Vector2 origin{0.0f}, right{0.0f}, up{0.0f};

    // World corners of a screen-space rect (lower-left, upper-left, upper-right, lower-right).
    static ScreenRect FromCorners(const std::array<Vector3, 4>& corners);
    // The point at fractions (s, t) of the edges.
    Vector2 At(float s, float t) const { return origin + right * s + up * t; }
    float width() const { return Magnitude(right); }
    float height() const { return Magnitude(up); }
    // The part between fractions `area` (x, y, width, height in 0..1 of this rect).
    ScreenRect Sub(const Rect& area) const;
    // Axis-aligned bounds in pixels.
    Rect Bounds() const;
};

// Two triangles covering the rect, sampling `uv` (texture coordinates, 0..1).
void AppendQuad(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv, const Color& color);

// Nine slices: `border` (left, bottom, right, top) in screen pixels keeps its size while the
// middle stretches; `uvBorder` is the same border in texture coordinates. Borders wider than the
// rect shrink in proportion.
void AppendSliced(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv, Vector4 border,
                  const Vector4& uvBorder, bool fillCenter, const Color& color);

// The filled part of an image: a strip for horizontal and vertical fills, a pie for radial ones.
void AppendFilled(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv,
                  Image::FillMethod method, int origin, float amount, bool clockwise, const Color& color);

// The part of a rect of `size` (pixels) that a picture of `aspect` (width over height) fills
// without distortion, placed by `pivot`; as fractions of the rect.
Rect PreserveAspectArea(const Vector2& size, float aspect, const Vector2& pivot);

}  // namespace engine::gl
