// lightbake: bakes the lighting of a level template (or of one root of a scene document) into a
// lightmap and writes what its TemplateLightmapData applies in play.
//
//   lightbake "content/Resources/Levels/Level1 Variant.json"
//   lightbake content/scenes/run.json --root "Practice Ground" --name "Run Practice Ground"
//
// Baked: every static renderer of the listed layers (no body, capsule or animator on it or above
// it) below the root whose materials all carry a "_BaseMap" texture (the lightmapped copies take
// it; a material without one would lose its look). Each face of its mesh (triangles sharing
// vertices and a plane) gets one planar projection, packed with every other face into one atlas.
// A texel is lit by the ambient colour and by each directional light of the document (enabled or
// baked-only), unless a static collider stands between it and the light. The atlas is written as
// content/Resources/Lightmaps/<name>.png; m_RendererInfo, m_Lightmaps and m_LightInfo of the
// root's TemplateLightmapData are filled. The same document gives the same bytes. On any error
// the document and the lightmap are left as they were. Exit codes: 0 done, 1 a failure, 2 a usage
// error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>

#include "engine/anim/animator.h"
#include "engine/core/paths.h"
#include "engine/data/project_settings.h"
#include "engine/nav/nav_bake.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/png_writer.h"
#include "engine/render/renderer.h"
#include "game/core/template_lightmap_data.h"
#include "tools/common/document_file.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using stash::tools::OrderedJson;

// Filled by main and only read in Run. Empty layers means all of them; ambient is either empty,
// for the project's colour, or three numbers.
struct Options : stash::tools::DocumentOptions {
    std::string root;
    std::string name;
    std::vector<std::string> layers;
    float texelsPerUnit = 8.0f;
    int padding = 2;
    std::vector<float> ambient;
    bool quiet = false;
};

// A renderer chosen for baking. The pointers lead into the loaded document's objects, which must
// outlive the list; the ids start at -1 and are filled in after the document walk.
struct Lit {
    engine::MeshRenderer* renderer;
    engine::MeshFilter* filter;
    int64_t rendererId, filterId;
    std::string path;
};

// One planar piece of a mesh: its triangles' vertices projected on its plane.
struct Chart {
    size_t lit;  // index into the lit renderers
    std::vector<int> vertices;
    // An orthonormal frame in world space. With offset it turns plane coordinates back into a
    // point: u * s + v * t + normal * offset.
    Vector3 normal, u, v;
    float offset;  // of the plane along the normal
    float s0, t0, s1, t1;
    int width = 0, height = 0;  // texels, padding included
    int x = 0, y = 0;           // place in the atlas
};

struct DirectionalLight {
    Vector3 towardLight;
    Vector3 color;
};

// The triangles shadows fall from, with a quick ray test.
struct Occluders {
    std::vector<Vector3> a, e1, e2;

    explicit Occluders(const engine::NavBakeGeometry& g) {
        for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
            const Vector3 p = g.vertices[size_t(g.triangles[i])];
            a.push_back(p);
            e1.push_back(g.vertices[size_t(g.triangles[i + 1])] - p);
            e2.push_back(g.vertices[size_t(g.triangles[i + 2])] - p);
        }
    }
    // Möller-Trumbore intersection with one triangle after another. u and v are barycentric
    // coordinates: (0.25, 0.5) is inside, (0.75, 0.5) is not, as its sum exceeds 1. The first hit
    // settles it, with no upper distance, since a directional light has no position to lie beyond.
    // Only the size of det is tested, so a triangle blocks from both sides.
    bool Blocked(const Vector3& origin, const Vector3& direction) const {
        for (size_t i = 0; i < a.size(); ++i) {
            const Vector3 h = glm::cross(direction, e2[i]);
            const float det = glm::dot(e1[i], h);
            // The ray runs parallel to the triangle, or the triangle has no area; dividing by det
            // would blow up.
            if (std::abs(det) < 1e-9f) continue;
            const float inv = 1.0f / det;
            const Vector3 s = origin - a[i];
            const float u = glm::dot(s, h) * inv;
            if (u < 0.0f || u > 1.0f) continue;
            const Vector3 q = glm::cross(s, e1[i]);
            const float v = glm::dot(direction, q) * inv;
            if (v < 0.0f || u + v > 1.0f) continue;
            // The distance along the ray must be positive, so triangles behind the origin or
            // touching it cast no shadow.
            if (glm::dot(e2[i], q) * inv > 1e-4f) return true;
        }
        return false;
    }
};

// -1 stands for no usable id. Callers test for at least 0, so a negative id in the document counts
// as missing too.
int64_t IdIn(const OrderedJson& json) {
    auto id = json.find("id");
    return id != json.end() && id->is_number_integer() ? id->get<int64_t>() : -1;
}

// A body, a capsule or an animator on the object or above it moves it.
bool Moves(const engine::GameObject& o) {
    // Starts at the object itself and climbs to the top, so a mesh under an animated ancestor is
    // left out as well: baked light would no longer fit once it moved.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
        const engine::GameObject& g = t->gameObject();
        if (g.GetComponent<engine::Rigidbody>() || g.GetComponent<engine::CapsuleCollider>() ||
            g.GetComponent<engine::CharacterController>() || g.GetComponent<engine::Animator>())
            return true;
    }
    return false;
}

// Groups a renderer's triangles into planar charts: connected by shared vertices, within a degree
// of one normal.
std::vector<Chart> ChartsOf(size_t lit, const engine::Mesh& mesh, const engine::Transform& t) {
    const auto& tris = mesh.triangles();
    std::vector<Vector3> world;
    // Normals and texel counts must come from world space, because a scaled transform changes
    // angles and lengths.
    for (const Vector3& p : mesh.vertices()) world.push_back(t.TransformPoint(p));
    const size_t n = tris.size() / 3;
    std::vector<Vector3> normals(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector3 c = glm::cross(world[size_t(tris[i * 3 + 1])] - world[size_t(tris[i * 3])],
                                     world[size_t(tris[i * 3 + 2])] - world[size_t(tris[i * 3])]);
        const float len = glm::length(c);
        // A triangle without area has no normal, and dividing by its zero length would spread NaN
        // into the chart, so it gets the up vector.
        normals[i] = len > 1e-12f ? c / len : Vector3(0, 1, 0);
    }
    // Disjoint sets over triangles: group[i] leads towards the root of the set, and a root points
    // at itself.
    std::vector<size_t> group(n);
    std::iota(group.begin(), group.end(), 0);
    auto find = [&](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    std::vector<std::vector<size_t>> byVertex(world.size());
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) byVertex[size_t(tris[i * 3 + size_t(k)])].push_back(i);
    // Triangles meet only through a shared vertex index, so corners at one position under
    // different indices do not join. A dot product above 0.9998 is an angle below about 1.15
    // degrees: the two halves of a flat quad merge, two box sides at a right angle (dot 0) do not.
    for (const auto& shared : byVertex)
        for (size_t k = 1; k < shared.size(); ++k)
            if (glm::dot(normals[shared[0]], normals[shared[k]]) > 0.9998f) {
                const size_t a = find(shared[0]), b = find(shared[k]);
                // The smaller index becomes the root, so a root is the lowest triangle of its set.
                // The loop below relies on it: a set is first met at its root, where i equals g,
                // and so normal and offset come from the same triangle.
                if (a != b) group[std::max(a, b)] = std::min(a, b);
            }
    std::vector<Chart> charts;
    std::vector<int> chartOf(n, -1);
    std::vector<bool> taken(world.size(), false);
    for (size_t i = 0; i < n; ++i) {
        const size_t g = find(i);
        if (chartOf[g] < 0) {
            chartOf[g] = int(charts.size());
            Chart c{};
            c.lit = lit;
            c.normal = normals[g];
            // The helper axis must not be parallel to the normal, or the cross product vanishes. A
            // floor with normal (0, 1, 0) takes z and gets u = (-1, 0, 0) and v = (0, 0, 1).
            const Vector3 up = std::abs(c.normal.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
            c.u = glm::normalize(glm::cross(up, c.normal));
            c.v = glm::cross(c.normal, c.u);
            c.offset = glm::dot(world[size_t(tris[i * 3])], c.normal);
            c.s0 = c.t0 = engine::Infinity;
            c.s1 = c.t1 = -engine::Infinity;
            charts.push_back(c);
        }
        Chart& c = charts[size_t(chartOf[g])];
        for (int k = 0; k < 3; ++k) {
            const int vertex = tris[i * 3 + size_t(k)];
            const Vector3& p = world[size_t(vertex)];
            // Every corner widens the extent, even one already claimed by another chart: the
            // texels must cover the whole face, whichever chart owns the vertex's coordinates.
            c.s0 = std::min(c.s0, glm::dot(p, c.u));
            c.s1 = std::max(c.s1, glm::dot(p, c.u));
            c.t0 = std::min(c.t0, glm::dot(p, c.v));
            c.t1 = std::max(c.t1, glm::dot(p, c.v));
            // A vertex two charts share keeps the first one's coordinates.
            if (!taken[size_t(vertex)]) {
                taken[size_t(vertex)] = true;
                c.vertices.push_back(vertex);
            }
        }
    }
    return charts;
}

// Shelves of charts, tallest first, in a square of the smallest power of two that holds them.
// False when even the largest atlas is too small.
bool Pack(std::vector<Chart>& charts, int& size) {
    // Only indices are sorted; charts keeps its order, which the progress count in Run relies on.
    // The stable sort leaves equal heights in input order, so the same charts give the same
    // layout.
    std::vector<size_t> order(charts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return charts[a].height > charts[b].height; });
    // Each size starts afresh and overwrites the places of the attempt before. In a 32 square,
    // charts of 20 x 10, 20 x 8 and 10 x 8 go to (0, 0), (0, 10) and (20, 10), since the second
    // would reach 40 beside the first; the last shelf ends at 18, so they fit.
    for (size = 32; size <= 4096; size *= 2) {
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (size_t i : order) {
            Chart& c = charts[i];
            if (c.width > size) {
                fits = false;
                break;
            }
            if (x + c.width > size) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            c.x = x;
            c.y = y;
            x += c.width;
            shelf = std::max(shelf, c.height);
        }
        if (fits && y + shelf <= size) return true;
    }
    return false;
}

Vector3 AmbientOf(const Options& o) {
    if (o.ambient.size() == 3) return Vector3(o.ambient[0], o.ambient[1], o.ambient[2]);
    // As the window draws: the project's ambient colour, else its default.
    const auto& doc = engine::ProjectSettings::Get().document;
    // Each key is asked for before it is read, so a project without the setting falls through to
    // the default.
    if (doc.is_object() && doc.contains("render") && doc["render"].contains("ambientColor")) {
        const auto& c = doc["render"]["ambientColor"];
        if (c.is_array() && c.size() >= 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
            return Vector3(c[0].get<float>(), c[1].get<float>(), c[2].get<float>());
    }
    return Vector3(0.42f, 0.44f, 0.5f);
}

// Picks the root, gathers renderers and lights, cuts and packs the faces, shades the texels, and
// only then writes. Edits are made in memory until the end, so an error thrown before that leaves
// both files untouched.
int Run(const Options& o) {
    auto edited = stash::tools::LoadEditedDocument(o.input, o.content);
    const std::string shown = o.input.string();
    std::vector<engine::GameObject*> roots;
    for (auto& r : edited.roots) roots.push_back(r.get());

    // The root baked, with its JSON.
    engine::GameObject* root = nullptr;
    OrderedJson* rootJson = nullptr;
    std::string rootPath;
    if (edited.isScene) {
        if (o.root.empty()) throw std::invalid_argument(shown + ": a scene document needs --root NAME");
        OrderedJson& objects = edited.ordered["objects"];
        // Entry i of the JSON and roots[i] are taken as the same object. The search goes on after
        // a match, so that a second root of that name is an error instead of being passed over.
        for (size_t i = 0; i < objects.size() && i < roots.size(); ++i)
            if (roots[i]->name == o.root) {
                if (root)
                    throw std::invalid_argument(shown + ": more than one root is named \"" + o.root + "\"");
                root = roots[i];
                rootJson = &objects[i];
                rootPath = "/objects/" + std::to_string(i);
            }
        if (!root) throw std::invalid_argument(shown + ": no root object is named \"" + o.root + "\"");
    } else {
        root = roots.front();
        rootJson = &edited.ordered;
    }
    const std::string at = shown + ": " + (rootPath.empty() ? "/" : rootPath);

    const int32_t layers = o.layers.empty() ? ~0 : stash::tools::LayerMaskOf(o.layers);
    // Points into edited.ordered, the JSON that is written back, so assignments through it edit
    // the document.
    OrderedJson* data = nullptr;
    std::vector<Lit> lit;
    std::map<const engine::Object*, int64_t> ids;
    // On each node the walk first records ids and looks for the root's TemplateLightmapData, then
    // decides whether the renderer is baked. The early returns must stay after the first part, or
    // the data would be missed on a root without a mesh.
    stash::tools::WalkDocument(*root, *rootJson, rootPath, [&](stash::tools::DocumentNode& node) {
        if (IdIn(node.json) >= 0) ids[&node.object] = IdIn(node.json);
        for (auto [component, json] : node.components) {
            if (IdIn(*json) >= 0) ids[component] = IdIn(*json);
            if (dynamic_cast<game::TemplateLightmapData*>(component) && &node.object == root) data = json;
        }
        engine::GameObject& object = node.object;
        auto* renderer = object.GetComponent<engine::MeshRenderer>();
        auto* filter = object.GetComponent<engine::MeshFilter>();
        if (node.isInstance || !renderer || !filter || !filter->sharedMesh() || !object.activeInHierarchy() ||
            !renderer->enabled() || !(layers & (1 << object.layer())) || Moves(object))
            return;
        if (filter->sharedMesh()->triangles().empty()) return;
        const auto& materials = renderer->sharedMaterials();
        // Finds the first material that is missing or has no _BaseMap. On an empty list this is
        // the end iterator, so the message below tests materials.empty() before it dereferences
        // plain.
        const auto plain = std::find_if(materials.begin(), materials.end(),
                                        [](const auto& m) { return !m || !m->GetTexture("_BaseMap"); });
        if (materials.empty() || plain != materials.end()) {
            if (!o.quiet)
                std::cout << "lightbake: " << node.path << " (" << object.name << ") skipped: "
                          << (materials.empty() || !*plain
                                  ? std::string("no material")
                                  : "material " + (*plain)->name + " has no _BaseMap")
                          << std::endl;
            return;
        }
        std::string path = node.path;
        lit.push_back({renderer, filter, -1, -1, path});
    });
    if (!data) throw std::invalid_argument(at + ": the root has no TemplateLightmapData component");
    // The written entries refer to components by id, so a missing one stops the bake before the
    // costly work.
    for (Lit& l : lit) {
        l.rendererId = ids.contains(l.renderer) ? ids[l.renderer] : -1;
        l.filterId = ids.contains(l.filter) ? ids[l.filter] : -1;
        if (l.rendererId < 0 || l.filterId < 0)
            throw std::invalid_argument(shown + ": " + l.path + ": the " +
                                        (l.rendererId < 0 ? "MeshRenderer" : "MeshFilter") + " of " +
                                        l.renderer->gameObject().name + " has no id to be referenced by");
    }
    if (lit.empty()) throw std::invalid_argument(at + ": no renderer to bake");

    // Lights and shadow casters come from the whole document.
    std::vector<DirectionalLight> lights;
    OrderedJson lightInfo = OrderedJson::array();
    for (size_t r = 0; r < roots.size(); ++r)
        for (engine::Light* light : roots[r]->GetComponentsInChildren<engine::Light>(true)) {
            // enabled() is not asked here: a disabled light still counts for the bake, one on an
            // inactive object does not.
            if (light->type != engine::LightType::Directional || !light->gameObject().activeInHierarchy())
                continue;
            const engine::Color c = light->color() * light->intensity;
            lights.push_back({-light->transform().forward(), Vector3(c.r, c.g, c.b)});
            // A disabled light only bakes; an enabled one also lights what moves.
            const bool bakedOnly = !light->enabled();
            // ids covers only the baked root, and this light may sit under another, so ids are
            // collected again from the light's own root. A light without an id is written with a
            // null reference.
            std::map<const engine::Object*, int64_t> lightIds;
            OrderedJson& whole = edited.isScene ? edited.ordered["objects"][r] : edited.ordered;
            stash::tools::WalkDocument(*roots[r], whole, "", [&](stash::tools::DocumentNode& node) {
                for (auto [component, json] : node.components)
                    if (IdIn(*json) >= 0) lightIds[component] = IdIn(*json);
            });
            OrderedJson ref =
                lightIds.contains(light) ? OrderedJson{{"ref", lightIds[light]}} : OrderedJson();
            lightInfo.push_back(
                {{"light", ref}, {"lightmapBaketype", bakedOnly ? 1 : 2}, {"mixedLightingMode", 0}});
        }
    // Takes in all roots and all layers, even when --root or --layers narrows what is baked, so a
    // neighbouring root can still cast a shadow here.
    const Occluders occluders(engine::CollectNavGeometry(roots, engine::LayerMask(~0)));
    const Vector3 ambient = AmbientOf(o);

    std::vector<Chart> charts;
    for (size_t i = 0; i < lit.size(); ++i) {
        auto more = ChartsOf(i, *lit[i].filter->sharedMesh(), lit[i].renderer->transform());
        charts.insert(charts.end(), more.begin(), more.end());
    }
    float density = o.texelsPerUnit;
    int size = 0;
    // Halves the density until everything fits. From the default of 8 it tries 4, 2 and so on down
    // to 0.015625; the next, 0.0078125, is below the limit and ends in the error.
    for (;;) {
        for (Chart& c : charts) {
            // At 8 texels a unit with padding 2, a face 4 by 2.5 units takes 32 + 4 by 20 + 4
            // texels. Padding does not shrink with the density, and a face without extent still
            // gets one texel.
            c.width = std::max(1, int(std::ceil((c.s1 - c.s0) * density))) + 2 * o.padding;
            c.height = std::max(1, int(std::ceil((c.t1 - c.t0) * density))) + 2 * o.padding;
        }
        if (Pack(charts, size)) break;
        density *= 0.5f;
        if (density < 0.01f)
            throw std::runtime_error(at + ": the faces do not fit in a 4096 x 4096 lightmap");
        if (!o.quiet) std::cout << "lightbake: too large; " << density << " texels a unit" << std::endl;
    }
    if (!o.quiet)
        std::cout << "lightbake: " << shown << ": " << lit.size() << " renderers, " << charts.size()
                  << " faces, " << lights.size() << " lights, " << occluders.a.size()
                  << " shadow triangles, a " << size << " x " << size << " lightmap" << std::endl;

    engine::Texture atlas(size, size, engine::TextureFormat::RGB24);
    const engine::Color clear(ambient.x, ambient.y, ambient.z, 1.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) atlas.SetPixel(x, y, clear);
    std::vector<std::vector<Vector2>> uvs(lit.size());
    // One coordinate per mesh vertex, in mesh order; a vertex that no triangle uses stays at (0,
    // 0).
    for (size_t i = 0; i < lit.size(); ++i)
        uvs[i].assign(size_t(lit[i].filter->sharedMesh()->vertexCount()), Vector2(0));
    size_t doneLit = 0;
    int lastShown = -1;
    for (size_t ci = 0; ci < charts.size(); ++ci) {
        const Chart& c = charts[ci];
        const engine::Transform& t = lit[c.lit].renderer->transform();
        const auto& vertices = lit[c.lit].filter->sharedMesh()->vertices();
        for (int vertex : c.vertices) {
            const Vector3 p = t.TransformPoint(vertices[size_t(vertex)]);
            // The reverse of the texel loop's mapping below, and the two must change together or
            // the light slides off the faces. A vertex 1.5 units from s0 in a chart at x 36, at
            // density 8 and padding 2, lands on 36 + 2 + 12 = 50, which is 0.1953125 in a 256
            // atlas.
            const float s = float(c.x + o.padding) + (glm::dot(p, c.u) - c.s0) * density;
            const float u = float(c.y + o.padding) + (glm::dot(p, c.v) - c.t0) * density;
            uvs[c.lit][size_t(vertex)] = Vector2(s / float(size), u / float(size));
        }
        // The half texel samples centres: with padding 2 at 8 texels a unit, column 2 lies 0.0625
        // from s0, while columns 0 and 1 clamp to s0 itself.
        for (int j = 0; j < c.height; ++j)
            for (int i = 0; i < c.width; ++i) {
                // Padding texels repeat the face's edge, so filtering never reaches past it.
                const float s = std::clamp(c.s0 + (float(i - o.padding) + 0.5f) / density, c.s0, c.s1);
                const float tt = std::clamp(c.t0 + (float(j - o.padding) + 0.5f) / density, c.t0, c.t1);
                const Vector3 p = c.u * s + c.v * tt + c.normal * c.offset;
                Vector3 light = ambient;
                for (const DirectionalLight& l : lights) {
                    const float facing = glm::dot(c.normal, l.towardLight);
                    // Faces turned away are dropped before the costly ray test. The ray starts
                    // 0.02 off the face, or a collider lying in the same plane could shade the
                    // face it belongs to.
                    if (facing <= 0.0f || occluders.Blocked(p + c.normal * 0.02f, l.towardLight)) continue;
                    light += l.color * facing;
                }
                atlas.SetPixel(c.x + i, c.y + j, engine::Color(light.x, light.y, light.z, 1.0f));
            }
        // Charts are listed renderer by renderer, so a change of lit marks the end of one.
        if (ci + 1 == charts.size() || charts[ci + 1].lit != c.lit) {
            ++doneLit;
            const int percent = int(doneLit * 100 / lit.size());
            // Prints when the percentage enters another ten: with 40 renderers, after the 4th
            // (10%), the 8th (20%) and so on, and in any case after the last.
            if (!o.quiet && (percent / 10 != lastShown / 10 || doneLit == lit.size())) {
                std::cout << "lightbake: renderer " << doneLit << "/" << lit.size() << " (" << percent << "%)"
                          << std::endl;
                lastShown = percent;
            }
        }
    }

    const std::string name = !o.name.empty() ? o.name : o.input.stem().string();
    OrderedJson entries = OrderedJson::array();
    for (size_t i = 0; i < lit.size(); ++i) {
        OrderedJson uv = OrderedJson::array();
        // Rounding to six decimals errs by at most 0.0000005, about 0.002 of a texel even in a
        // 4096 atlas.
        for (const Vector2& p : uvs[i])
            uv.push_back({std::round(double(p.x) * 1e6) / 1e6, std::round(double(p.y) * 1e6) / 1e6});
        // The coordinates already span the whole atlas, so each entry names lightmap 0 with a
        // scale of 1 and no shift.
        entries.push_back({{"renderer", {{"ref", lit[i].rendererId}}},
                           {"lightmapIndex", 0},
                           {"meshFilter", {{"ref", lit[i].filterId}}},
                           {"uv", uv},
                           {"lightmapOffsetScale", {1, 1, 0, 0}}});
    }
    (*data)["m_RendererInfo"] = entries;
    (*data)["m_Lightmaps"] = {"Lightmaps/" + name};
    (*data)["m_LightmapsDir"] = OrderedJson::array();
    (*data)["m_ShadowMasks"] = OrderedJson::array();
    (*data)["m_LightInfo"] = lightInfo;

    const auto content = engine::Paths::ContentDir();
    if (content.empty()) throw std::runtime_error(shown + ": no content folder; name one with --content");
    const auto png = content / "Resources" / "Lightmaps" / (name + ".png");
    // The image first goes to a temporary name beside its final place: a failed image write stops
    // before the document is touched, and a failed document write has only the temporary file to
    // remove. The rename comes last, once the document that refers to the new lightmap is written.
    const auto pngTemporary = png.string() + ".tmp";
    engine::WritePng(pngTemporary, atlas);
    try {
        stash::tools::WriteJsonAtomically(o.target(), edited.ordered);
    } catch (...) {
        std::filesystem::remove(pngTemporary);
        throw;
    }
    std::filesystem::rename(pngTemporary, png);
    if (!o.quiet)
        std::cout << "lightbake: wrote " << png.string() << " and " << entries.size() << " renderers into "
                  << o.target().string() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Bakes a level's lighting into a lightmap and its TemplateLightmapData"};
    stash::tools::AddDocumentOptions(cli, o);
    cli.add_option("--root", o.root, "In a scene document: the name of the root object to bake");
    cli.add_option("--name", o.name,
                   "The lightmap's name under Resources/Lightmaps (default: the document's)");
    cli.add_option("--layers", o.layers,
                   "Layers (names or numbers) whose renderers are baked (default: all)");
    // Run divides by the density, so zero has to be refused here.
    cli.add_option("--texels-per-unit", o.texelsPerUnit)->capture_default_str()->check(CLI::PositiveNumber);
    cli.add_option("--padding", o.padding, "Texels around each face")
        ->capture_default_str()
        ->check(CLI::Range(0, 16));
    // AmbientOf uses the colour only when it has exactly three numbers, which expected(3)
    // enforces.
    cli.add_option("--ambient", o.ambient, "R G B (default: the project's ambient colour)")->expected(3);
    cli.add_flag("-q,--quiet", o.quiet, "Print errors only");
    if (auto code = stash::tools::ParseCommandLine(cli, "lightbake", argc, argv)) return *code;
    // Run signals failure by throwing, so it is called through RunReportingErrors instead of
    // directly.
    return stash::tools::RunReportingErrors("lightbake", [&o] { return Run(o); });
}
