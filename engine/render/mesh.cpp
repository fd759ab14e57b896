/*
 * Holds and edits the geometry arrays of a mesh and builds the basic shapes. Setters replace one
 * array at a time and bump the version. Triangles are checked against the vertices present at that
 * moment, so vertices go in first. Primitives take another path: a local builder gathers
 * positions, normals, coordinates and indices, which are then moved straight into a new mesh.
 * Front faces wind clockwise, and both the computed normals and the shape builders depend on that.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/data/registry.h"

namespace engine {

Mesh::Mesh(const Mesh& source) : Asset() {
    name = source.name;
    CopyFrom(source);
}

// Leaves the name alone, so a mesh read from a document with a primitive key takes just the
// geometry. The version goes up instead of being copied, as it counts the changes of this object.
void Mesh::CopyFrom(const Mesh& o) {
    vertices_ = o.vertices_;
    normals_ = o.normals_;
    uv_ = o.uv_;
    uv2_ = o.uv2_;
    colors_ = o.colors_;
    triangles_ = o.triangles_;
    bounds_ = o.bounds_;
    dynamic_ = o.dynamic_;
    Changed();
}

// The bounds follow the vertices here, so a box given to setBounds before this call is lost.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    Changed();
}
void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    Changed();
}
void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
    if (channel == 0)
        uv_ = std::move(uvs);
    else if (channel == 1)
        uv2_ = std::move(uvs);
    else
        throw std::out_of_range("mesh " + name + " has texture coordinate channels 0 and 1 only");
    Changed();
}
void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Changed();
}
// Both checks run before the move, so a throw leaves the old triangles and the version as they
// were. With 4 vertices the valid indices are 0 to 3; an empty list passes.
void Mesh::SetTriangles(std::vector<int> triangles) {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("mesh " + name + ": the triangle list is no multiple of 3");
    for (int index : triangles)
        if (index < 0 || size_t(index) >= vertices_.size())
            throw std::out_of_range("mesh " + name + ": triangle index " + std::to_string(index) +
                                    " is past the vertices");
    triangles_ = std::move(triangles);
    Changed();
}
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = Bounds{};
    Changed();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from the first vertex, not from zero, keeps the origin out: x values 2 and 5 give 2
    // to 5.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = Min(lo, v);
        hi = Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Sums the face normals at each vertex and normalizes at the end. The cross products keep their
// length, twice the triangle's area, so large triangles weigh more. Vertices shared between faces
// come out smooth, split ones keep hard edges. Indices are not checked here and must lie within
// the vertices.
void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vector3(0.0f));
    // Written as i + 2 < size so that an incomplete last triple is skipped and an empty list
    // cannot wrap below zero.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const auto a = size_t(triangles_[i]), b = size_t(triangles_[i + 1]), c = size_t(triangles_[i + 2]);
        // Clockwise triangles face the viewer in a left-handed frame.
        const Vector3 n = Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (auto& n : normals_) n = Normalized(n);
    Changed();
}

namespace {

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    int Add(Vector3 p, Vector3 normal, Vector2 coord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(coord);
        return int(v.size()) - 1;
    }
    // A quad of four vertices given clockwise as seen from the front.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
        // The quad is split along a to c. It shares no vertices with other quads, so the cube's
        // faces keep flat normals, at 24 vertices for 8 corners.
        const int i = Add(a, normal, {0, 0});
        Add(b, normal, {0, 1});
        Add(c, normal, {1, 1});
        Add(d, normal, {1, 0});
        t.insert(t.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    // A surface of revolution about y: radius and height per ring, rings from bottom to top.
    void Lathe(const std::vector<std::pair<float, float>>& rings, int segments, bool smoothCaps) {
        const int base = int(v.size());
        for (size_t r = 0; r < rings.size(); ++r) {
            // One vertex more than there are segments: the last repeats the first one's place but
            // carries u = 1 instead of 0, so the texture does not run backwards across the seam.
            for (int s = 0; s <= segments; ++s) {
                const float a = 2 * std::numbers::pi_v<float> * float(s) / float(segments);
                const Vector3 dir(std::cos(a), 0, std::sin(a));
                const Vector3 p = dir * rings[r].first + Vector3(0, rings[r].second, 0);
                Vector3 normal = dir;
                // Taking the position as the normal's direction suits just a sphere about the
                // origin.
                if (smoothCaps) normal = Normalized(p == Vector3(0.0f) ? Vec3::up : p);
                Add(p, normal, {float(s) / float(segments), float(r) / float(rings.size() - 1)});
            }
        }
        const int row = segments + 1;
        for (size_t r = 0; r + 1 < rings.size(); ++r)
            for (int s = 0; s < segments; ++s) {
                // With 24 segments a row is 25 vertices, so base 0, r = 1, s = 2 gives a = 27, b =
                // 52, c = 53, d = 28.
                const int a = base + int(r) * row + s, b = a + row, c = b + 1, d = a + 1;
                t.insert(t.end(), {a, b, c, a, c, d});
            }
    }
    void Disc(float y, float radius, int segments, bool up) {
        const Vector3 normal = up ? Vec3::up : Vec3::down;
        const int centre = Add({0, y, 0}, normal, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * std::numbers::pi_v<float> * float(s) / float(segments);
            Add({std::cos(a) * radius, y, std::sin(a) * radius}, normal,
                {0.5f + std::cos(a) / 2, 0.5f + std::sin(a) / 2});
        }
        // The angle runs counter-clockwise seen from above, so the upper face takes its rim
        // vertices in reverse to wind clockwise.
        for (int s = 0; s < segments; ++s) {
            if (up)
                t.insert(t.end(), {centre, centre + s + 2, centre + s + 1});
            else
                t.insert(t.end(), {centre, centre + s + 1, centre + s + 2});
        }
    }
};

// Both halves run from bottom to top, as Lathe needs: the lower one widens from radius 0 to the
// full radius at centreY, the upper one narrows from there to its pole. Returns rings + 1 pairs.
std::vector<std::pair<float, float>> Hemisphere(float radius, float centreY, int rings, bool top) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i <= rings; ++i) {
        const float a = (std::numbers::pi_v<float> / 2) * float(i) / float(rings);
        const float r = top ? std::cos(a) * radius : std::sin(a) * radius;
        const float y = top ? centreY + std::sin(a) * radius : centreY - std::cos(a) * radius;
        out.emplace_back(r, y);
    }
    return out;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    Builder b;
    constexpr int kSegments = 24;
    switch (type) {
        case PrimitiveType::Cube: {
            const float h = 0.5f;
            b.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, Vec3::back);
            b.Quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, Vec3::forward);
            b.Quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, Vec3::left);
            b.Quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, Vec3::right);
            b.Quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, Vec3::up);
            b.Quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, Vec3::down);
            break;
        }
        case PrimitiveType::Quad:
            b.Quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, Vec3::back);
            break;
        case PrimitiveType::Plane: {
            constexpr int n = 10;
            for (int z = 0; z <= n; ++z)
                for (int x = 0; x <= n; ++x)
                    b.Add({float(x) - 5.0f, 0, float(z) - 5.0f}, Vec3::up, {float(x) / n, float(z) / n});
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x) {
                    const int a = z * (n + 1) + x, c = a + n + 1;
                    b.t.insert(b.t.end(), {a, c, c + 1, a, c + 1, a + 1});
                }
            break;
        }
        case PrimitiveType::Sphere: {
            auto rings = Hemisphere(0.5f, 0.0f, kSegments / 2, false);
            auto top = Hemisphere(0.5f, 0.0f, kSegments / 2, true);
            // The top's first ring is the equator, which the lower half already ends with;
            // repeating it would add a band of triangles without height. 13 + 12 rings remain.
            rings.insert(rings.end(), top.begin() + 1, top.end());
            b.Lathe(rings, kSegments, true);
            break;
        }
        case PrimitiveType::Capsule: {
            auto rings = Hemisphere(0.5f, -0.5f, kSegments / 4, false);
            auto top = Hemisphere(0.5f, 0.5f, kSegments / 4, true);
            // Here both equators stay: they lie at y -0.5 and 0.5, and the band between them is
            // the straight side.
            rings.insert(rings.end(), top.begin(), top.end());
            b.Lathe(rings, kSegments, false);
            // Normals of a capsule point away from the nearest point of its axis segment.
            for (size_t i = 0; i < b.v.size(); ++i) {
                const Vector3 p = b.v[i];
                // The pole at y 1 clamps to 0.5 and gets a normal straight up; points on the
                // straight side get horizontal ones.
                const Vector3 axis(0, Clamp(p.y, -0.5f, 0.5f), 0);
                b.n[i] = Normalized(p - axis == Vector3(0.0f) ? Vec3::up : p - axis);
            }
            break;
        }
        case PrimitiveType::Cylinder:
            b.Lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, kSegments, false);
            b.Disc(1.0f, 0.5f, kSegments, true);
            b.Disc(-1.0f, 0.5f, kSegments, false);
            break;
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = EnumToString(type);
    mesh->vertices_ = std::move(b.v);
    mesh->normals_ = std::move(b.n);
    mesh->uv_ = std::move(b.uv);
    mesh->triangles_ = std::move(b.t);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace engine

ENGINE_REGISTER(engine::Mesh) {}
