#pragma once
// Designer fields of a Rect, as {"x": 0, "y": 0, "width": 64, "height": 64}. A key left out of a
// document keeps the rect's value.
#include "engine/math/geometry.h"

namespace engine {

struct RectFields {
    float x = 0, y = 0, width = 0, height = 0;

    RectFields() = default;
    explicit RectFields(const Rect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}
    Rect rect() const { return Rect(x, y, width, height); }

    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
        v("width", width);
        v("height", height);
    }
};

// Visits `rect` under `name` from a type's Fields.
template <class V>
void VisitRect(V& v, const char* name, Rect& rect) {
    RectFields record(rect);
    v(name, record);
    if constexpr (V::isReading) rect = record.rect();
}

}  // namespace engine
