/*
 * Holds a colour as four floats, with constexpr arithmetic and blending that treat alpha like the
 * other channels. The operators do not clamp, so intermediate results may leave [0, 1]; ToHex
 * brings them back into range when it prints.
 */
#pragma once
// Linear RGBA colour with float channels, nominally in [0, 1].
#include <string>
#include <string_view>

#include "engine/math/vector.h"

namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    // Declared here but defined below the struct, because a constexpr object of type Color needs
    // the complete type.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    // "#RRGGBB" or "#RRGGBBAA", either case; anything else throws std::invalid_argument.
    static Color FromHex(std::string_view text);
    // "#RRGGBBAA" in upper case, channels clamped to [0, 1] and rounded to bytes.
    std::string ToHex() const;

    static constexpr Color FromVector4(const Vector4& v) { return Color(v.x, v.y, v.z, v.w); }
    constexpr Vector4 ToVector4() const { return Vector4(r, g, b, a); }

    // Compares channels exactly, so colours that differ by one rounding step are unequal.
    constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
// Has to come after gray, since a constexpr initializer can only read a constant that is already
// defined.
inline constexpr Color Color::grey = Color::gray;
// Differs from a default Color, which is black with alpha 1.
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

// Alpha is summed as well: two opaque colours add up to an alpha of 2.
constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
// Scales alpha too, so white * 0.5 is half-transparent grey, not opaque grey.
constexpr Color operator*(const Color& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a * f};
}
constexpr Color operator*(float f, const Color& c) {
    return c * f;
}
constexpr Color operator/(const Color& c, float f) {
    return {c.r / f, c.g / f, c.b / f, c.a / f};
}

// A t outside [0, 1] extrapolates: black to white at 1.5 gives 1.5 in red, green and blue, with
// alpha still 1.
constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return x + (y - x) * t;
}
constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Clamp01(t));
}

}  // namespace engine
