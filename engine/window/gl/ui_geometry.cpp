/*
 * Appends triangles in screen pixels to the caller's vertex list for whole, nine-sliced and partly
 * filled rects. Shapes are worked out in fractions of the rect, and ScreenRect::At turns these
 * into pixels at the end, so rotated rects need no code of their own. Cell makes the rectangular
 * pieces and Triangle the slices of a pie. Vertices are written out in full, three to a triangle
 * without indices, so appended pieces can be drawn together in one call.
 */
#include "engine/window/gl/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

ScreenRect ScreenRect::FromCorners(const std::array<Vector3, 4>& c) {
    // Corner 2 isn't needed, as it follows from the other three in a parallelogram; depth is
    // dropped.
    const Vector2 ll(c[0].x, c[0].y), ul(c[1].x, c[1].y), lr(c[3].x, c[3].y);
    return ScreenRect{ll, lr - ll, ul - ll};
}

ScreenRect ScreenRect::Sub(const Rect& area) const {
    return ScreenRect{At(area.x, area.y), right * area.width, up * area.height};
}

Rect ScreenRect::Bounds() const {
    const Vector2 points[4] = {origin, origin + right, origin + up, origin + right + up};
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

namespace {

Vector2 UvAt(const Rect& uv, float s, float t) {
    return Vector2(uv.x + uv.width * s, uv.y + uv.height * t);
}

void Triangle(std::vector<UiVertex>& out, const ScreenRect& r, const Rect& uv, const Color& color, Vector2 a,
              Vector2 b, Vector2 c) {
    // Position and texture coordinate come from the same fractions, so a partial fill uncovers the
    // picture instead of squeezing it.
    for (const Vector2& p : {a, b, c}) out.push_back({r.At(p.x, p.y), UvAt(uv, p.x, p.y), color});
}

// A cell between fractions (s0, t0) and (s1, t1) of the rect, sampling between (u0, v0) and (u1, v1).
void Cell(std::vector<UiVertex>& out, const ScreenRect& r, float s0, float t0, float s1, float t1, float u0,
          float v0, float u1, float v1, const Color& color) {
    // Empty cells add nothing, which lets AppendSliced pass zero borders without special cases.
    if (s1 <= s0 || t1 <= t0) return;
    const UiVertex ll{r.At(s0, t0), {u0, v0}, color}, ul{r.At(s0, t1), {u0, v1}, color};
    const UiVertex ur{r.At(s1, t1), {u1, v1}, color}, lr{r.At(s1, t0), {u1, v0}, color};
    out.insert(out.end(), {ll, ul, ur, ll, ur, lr});
}

// Where a ray from `centre` (inside the unit square) leaves it.
Vector2 Exit(const Vector2& centre, float degrees) {
    const float a = glm::radians(degrees);
    const Vector2 d(std::cos(a), std::sin(a));
    // The smallest distance to an edge the ray heads for is where it leaves. From (0.5, 0.5) at 0
    // degrees that is 0.5, giving (1, 0.5). Directions almost parallel to an edge skip it, which
    // avoids dividing by nearly zero.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -centre.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -centre.y / d.y);
    return centre + d * t;
}

struct Pie {
    Vector2 centre;
    float low, span;  // the angles it covers, counter-clockwise from `low`
};

Pie PieOf(Image::FillMethod method, int origin) {
    // Brings origins outside 0 to 3 into range, negative ones included: -1 becomes 3.
    origin = ((origin % 4) + 4) % 4;
    switch (method) {
        case Image::FillMethod::Radial90: {
            // The centre sits in a corner, clockwise from the lower left, and the 90 degrees from
            // `low` sweep the whole square.
            const Pie pies[4] = {{{0, 0}, 0, 90}, {{0, 1}, -90, 90}, {{1, 1}, 180, 90}, {{1, 0}, 90, 90}};
            return pies[origin];
        }
        case Image::FillMethod::Radial180: {
            const Pie pies[4] = {
                {{0.5f, 0}, 0, 180}, {{0, 0.5f}, -90, 180}, {{0.5f, 1}, -180, 180}, {{1, 0.5f}, 90, 180}};
            return pies[origin];
        }
        default: {
            // A full turn starting at the origin's edge: bottom, right, top, left.
            const float starts[4] = {-90, 0, 90, 180};
            return {{0.5f, 0.5f}, starts[origin], 360};
        }
    }
}

}  // namespace

void AppendQuad(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv, const Color& color) {
    Cell(out, rect, 0, 0, 1, 1, uv.x, uv.y, uv.xMax(), uv.yMax(), color);
}

void AppendSliced(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv, Vector4 border,
                  const Vector4& uvBorder, bool fillCenter, const Color& color) {
    const float w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0) return;
    // Both sides shrink by one factor: left 20 and right 40 in a width of 30 become 10 and 20, and
    // the middle column closes up. The texture borders stay as they are, so the corners are scaled
    // down, not cropped.
    if (border.x + border.z > w)
        border *= Vector4(w / (border.x + border.z), 1, w / (border.x + border.z), 1);
    if (border.y + border.w > h)
        border *= Vector4(1, h / (border.y + border.w), 1, h / (border.y + border.w));
    // Column and row limits as fractions: width 100 with borders 10 and 20 gives 0, 0.1, 0.8 and
    // 1.
    const float s[4] = {0, border.x / w, 1 - border.z / w, 1};
    const float t[4] = {0, border.y / h, 1 - border.w / h, 1};
    const float u[4] = {uv.x, uv.x + uvBorder.x, uv.xMax() - uvBorder.z, uv.xMax()};
    const float v[4] = {uv.y, uv.y + uvBorder.y, uv.yMax() - uvBorder.w, uv.yMax()};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            Cell(out, rect, s[x], t[y], s[x + 1], t[y + 1], u[x], v[y], u[x + 1], v[y + 1], color);
        }
}

void AppendFilled(std::vector<UiVertex>& out, const ScreenRect& rect, const Rect& uv,
                  Image::FillMethod method, int origin, float amount, bool clockwise, const Color& color) {
    amount = Clamp01(amount);
    if (amount <= 0) return;
    if (method == Image::FillMethod::Horizontal || method == Image::FillMethod::Vertical) {
        const bool fromFar = (origin % 2) == 1;  // right or top
        // An amount of 0.25 covers 0 to 0.25, or 0.75 to 1 from the far side; the texture is cut
        // at the same fractions.
        const float lo = fromFar ? 1 - amount : 0, hi = fromFar ? 1 : amount;
        if (method == Image::FillMethod::Horizontal)
            Cell(out, rect, lo, 0, hi, 1, uv.x + uv.width * lo, uv.y, uv.x + uv.width * hi, uv.yMax(), color);
        else
            Cell(out, rect, 0, lo, 1, hi, uv.x, uv.y + uv.height * lo, uv.xMax(), uv.y + uv.height * hi,
                 color);
        return;
    }
    if (amount >= 1) {
        AppendQuad(out, rect, uv, color);
        return;
    }
    const Pie pie = PieOf(method, origin);
    // A full turn starts at its origin either way; a half or a quarter starts at its far end
    // when it runs clockwise.
    float from = pie.low, sweep = pie.span * amount;
    if (clockwise) {
        // A quarter from 0 to 90 degrees, half filled, covers 90 down to 45 when clockwise and 0
        // up to 45 otherwise.
        if (pie.span < 360) from = pie.low + pie.span;
        sweep = -sweep;
    }
    // Steps of at most 5 degrees, and a vertex at every corner of the square the sweep passes.
    const int steps = std::max(1, int(std::ceil(std::abs(sweep) / 5.0f)));
    Vector2 previous = Exit(pie.centre, from);
    for (int i = 1; i <= steps; ++i) {
        const float a = from + sweep * float(i) / float(steps);
        const Vector2 next = Exit(pie.centre, a);
        // A corner between two exits on different edges.
        if (std::abs(next.x - previous.x) > 1e-4f && std::abs(next.y - previous.y) > 1e-4f) {
            // On the left or right edge the outline keeps its x up to the corner, on the top or
            // bottom its y. From (1, 0.97) to (0.96, 1) the corner is (1, 1); without it the fill
            // would cut the corner off.
            const bool onVertical = std::abs(previous.x) < 1e-4f || std::abs(previous.x - 1) < 1e-4f;
            const Vector2 corner = onVertical ? Vector2(previous.x, next.y) : Vector2(next.x, previous.y);
            Triangle(out, rect, uv, color, pie.centre, previous, corner);
            previous = corner;
        }
        Triangle(out, rect, uv, color, pie.centre, previous, next);
        previous = next;
    }
}

Rect PreserveAspectArea(const Vector2& size, float aspect, const Vector2& pivot) {
    // Without a usable size or aspect there is no ratio to keep, so the whole rect is returned.
    if (size.x <= 0 || size.y <= 0 || aspect <= 0) return Rect(0, 0, 1, 1);
    const float rectAspect = size.x / size.y;
    if (aspect > rectAspect) {
        const float h = rectAspect / aspect;
        return Rect(0, (1 - h) * pivot.y, 1, h);
    }
    // A square picture in a 200 by 100 rect has aspect 1 against 2, so it takes half the width;
    // pivot 0.5 starts it at 0.25.
    const float w = aspect / rectAspect;
    return Rect((1 - w) * pivot.x, 0, w, 1);
}

}  // namespace engine::gl
