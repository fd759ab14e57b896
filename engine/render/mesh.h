#pragma once
// Meshes: vertices, normals, texture coordinates (two channels), colours and triangle indices,
// with bounds. Plain data for headless runs; drawing backends upload it when `version` moves.
// Dynamic meshes (rebuilt every frame) call Clear and the setters each frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };
ENGINE_ENUM_NAMES(PrimitiveType, {PrimitiveType::Sphere, "Sphere"}, {PrimitiveType::Capsule, "Capsule"},
                  {PrimitiveType::Cylinder, "Cylinder"}, {PrimitiveType::Cube, "Cube"},
                  {PrimitiveType::Plane, "Plane"}, {PrimitiveType::Quad, "Quad"})

class Mesh : public Asset {
  public:
    Mesh() = default;
    // A copy under the same name, made in code (no resource path).
    explicit Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;

    // The engine's primitives, centred on the origin: a 1-unit cube, a sphere of diameter 1, a
    // capsule and a cylinder 2 high and 1 across (y up), a 10 x 10 plane facing up and a 1 x 1
    // quad facing -z (toward a camera looking along +z).
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Vector2>& uv2() const { return uv2_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    // Channel 0 is the main texture coordinates, channel 1 the lightmap ones.
    void SetUVs(int channel, std::vector<Vector2> uvs);
    void SetColors(std::vector<Color> colors);
    // Indices into the vertices, three per triangle; throws std::out_of_range for an index past
    // the vertices and std::invalid_argument for a count that is no multiple of 3.
    void SetTriangles(std::vector<int> triangles);
    void Clear();

    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }

    // Marks the mesh as rebuilt often (a hint for drawing backends).
    void MarkDynamic() { dynamic_ = true; }
    bool IsDynamic() const { return dynamic_; }
    uint64_t version() const { return version_; }

    // {"primitive": "Cube"} or {"vertices": [[x,y,z]...], "triangles": [...], "normals": ..., "uv": ...,
    // "uv2": ...}
    template <class V>
    void Fields(V& v) {
        std::optional<PrimitiveType> primitive;
        v("primitive", primitive);
        if constexpr (V::isReading)
            if (primitive) CopyFrom(*CreatePrimitive(*primitive));
        v("vertices", vertices_);
        v("normals", normals_);
        v("uv", uv_);
        v("uv2", uv2_);
        v("colors", colors_);
        v("triangles", triangles_);
        if constexpr (V::isReading) {
            for (int index : triangles_)
                if (index < 0 || size_t(index) >= vertices_.size())
                    v.context().Fail(v.path() + "/triangles", "index out of range");
            RecalculateBounds();
        }
    }

  private:
    void CopyFrom(const Mesh& other);
    void Changed() { ++version_; }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Vector2> uv2_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    Bounds bounds_{};
    bool dynamic_ = false;
    uint64_t version_ = 0;
};

}  // namespace engine
