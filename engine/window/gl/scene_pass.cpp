/*
 * Turns the loaded world into per-camera lists of draws, then issues them. Prepare collects lights
 * and visible renderers, then culls and sorts them for each camera into one shared item list, of
 * which each View keeps its own range. Submit walks the views in order and draws their items, and
 * meshes and textures are uploaded through the GpuCache only at that point. Items hold raw
 * pointers to meshes and cached surfaces, so Submit has to follow Prepare before the world
 * changes.
 */
#include "engine/window/gl/scene_pass.h"

#include <algorithm>
#include <array>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace engine::gl {

namespace {

constexpr int64_t kStaleFrames = 600;

// The six planes of the view volume (normals pointing in), from the combined matrix.
std::array<Vector4, 6> FrustumPlanes(const Matrix4x4& m) {
    // glm indexes by column first, so a row is gathered across the four columns. The clip
    // condition -w <= x becomes row3 + row0 >= 0, and the other five follow the same way. The
    // planes are not normalised, which is enough for a test that looks only at the sign.
    const Vector4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

// The reach is how far the box extends from its centre along the plane's normal. With n = (1, 0,
// 0), w = 5 and the centre at x = -7, an extent of 1 gives -1 and the box is outside; an extent of
// 3 gives 1 and it stays. A box near a corner of the volume can pass although it is out of view,
// which costs a draw but never hides anything visible.
bool Outside(const std::array<Vector4, 6>& planes, const Bounds& box) {
    for (const Vector4& p : planes) {
        const Vector3 n(p.x, p.y, p.z);
        const float reach =
            std::abs(n.x) * box.extents.x + std::abs(n.y) * box.extents.y + std::abs(n.z) * box.extents.z;
        if (glm::dot(n, box.center) + p.w + reach < 0) return true;
    }
    return false;
}

// The inverse transpose keeps normals perpendicular to surfaces under uneven scale: a scale of (2,
// 1, 1) becomes (0.5, 1, 1). A model flattened to zero on an axis has no inverse, so its own
// matrix is used. The length does not matter, as the fragment shader normalises.
glm::mat3 NormalMatrix(const Matrix4x4& model) {
    const glm::mat3 m(model);
    const float det = glm::determinant(m);
    if (std::abs(det) < 1e-12f) return m;
    return glm::transpose(glm::inverse(m));
}

}  // namespace

ScenePass::ScenePass(GpuCache& cache)
    : cache_(cache),
      surface_("surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment) {
    // Uniform locations are fixed once a program is linked, so they are looked up by name here and
    // not in every frame.
    u_.model = surface_.Uniform("uModel");
    u_.normalMatrix = surface_.Uniform("uNormalMatrix");
    u_.viewProjection = surface_.Uniform("uViewProjection");
    u_.textureST = surface_.Uniform("uTextureST");
    u_.outlineWidth = surface_.Uniform("uOutlineWidth");
    u_.viewport = surface_.Uniform("uViewport");
    u_.texture = surface_.Uniform("uTexture");
    u_.lightMap = surface_.Uniform("uLightMap");
    u_.color = surface_.Uniform("uColor");
    u_.mode = surface_.Uniform("uMode");
    u_.ambient = surface_.Uniform("uAmbient");
    u_.camera = surface_.Uniform("uCamera");
    u_.gloss = surface_.Uniform("uGloss");
    u_.emission = surface_.Uniform("uEmission");
    u_.lightCount = surface_.Uniform("uLightCount");
    u_.lightMask = surface_.Uniform("uLightMask");
    u_.lightPosition = surface_.Uniform("uLightPosition");
    u_.lightColor = surface_.Uniform("uLightColor");
    u_.lightSpot = surface_.Uniform("uLightSpot");
    skyHorizon_ = sky_.Uniform("uHorizon");
    skyZenith_ = sky_.Uniform("uZenith");
}

// Items keep the address of the returned surface, which holds because unordered_map does not move
// its elements when others are added. The stamp is set before the early return, so a material in
// steady use is not swept away.
const ScenePass::Surface& ScenePass::SurfaceOf(const Material& material) {
    Surface& s = surfaces_[material.GetInstanceID()];
    s.lastUsed = frame_;
    // Everything read below takes effect only when the material's version moves.
    if (s.version == material.version()) return s;
    s.version = material.version();
    const std::string colorName = material.mainColorProperty();
    s.color = material.HasColor(colorName) ? material.GetColor(colorName) : Color::white;
    // Tinted surfaces (mission slots) multiply their tint in.
    if (material.HasColor("_OutColor")) s.color = s.color * material.GetColor("_OutColor");
    const std::string textureName = material.mainTextureProperty();
    s.texture = material.GetTexture(textureName).get();
    const Vector2 scale = material.GetTextureScale(textureName),
                  offset = material.GetTextureOffset(textureName);
    s.textureST = Vector4(scale.x, scale.y, offset.x, offset.y);
    // The numbers are those of uMode in the surface fragment shader. Any shader name containing
    // "Unlit" counts as unlit, while lightmapping needs the exact name and overrides it.
    s.mode = material.shader.find("Unlit") != std::string::npos ? 1 : 0;
    s.lightMap = nullptr;
    if (material.shader == "Lightmapped") {
        s.mode = 3;
        s.lightMap = material.GetTexture("_LightMap").get();
    }
    // Highlights glow by their emission colour, only while the keyword is on.
    const Color emission =
        material.IsKeywordEnabled("_EMISSION") ? material.GetColor("_EmissionColor") : Color::black;
    s.emission = Vector3(emission.r, emission.g, emission.b);
    s.gloss = material.HasFloat("_Glossiness") ? material.GetFloat("_Glossiness") : 0.2f;
    s.queue = material.renderQueue;
    // The queue alone decides blending: 2500 is still opaque, 2501 is transparent.
    s.transparent = material.renderQueue > 2500;
    return s;
}

// Takes lights in the order they are found until the shader's arrays are full; the rest do not
// light this frame. A light's index here is also its bit in each renderer's light mask.
void ScenePass::CollectLights() {
    lights_.clear();
    if (!World::TryCurrent()) return;
    for (Light* light : FindObjectsOfType<Light>()) {
        if (!light->IsActiveAndEnabled() || light->type == LightType::Area) continue;
        if (int(lights_.size()) == shaders::kMaxLights) break;
        const Transform& t = light->transform();
        const Color c = light->color() * light->intensity;
        LightData d{};
        d.color = Vector4(c.r, c.g, c.b, light->range);
        d.cullingMask = light->cullingMask;
        // No cosine is as low as -2, so the shader can tell from it that there is no cone.
        d.spot = Vector4(0, 0, 0, -2);
        if (light->type == LightType::Directional) {
            // The shader wants the direction toward the light, hence the minus; w = 0 marks it as
            // a direction and not a point.
            d.position = Vector4(-t.forward(), 0.0f);
        } else {
            d.position = Vector4(t.position(), 1.0f);
            // spotAngle spans the whole cone, so 60 degrees is stored as the cosine of 30, about
            // 0.866.
            if (light->type == LightType::Spot)
                d.spot = Vector4(t.forward(), std::cos(glm::radians(light->spotAngle * 0.5f)));
        }
        lights_.push_back(d);
    }
}

void ScenePass::Prepare(int64_t frame) {
    frame_ = frame;
    items_.clear();
    views_.clear();
    // The sweep has to come before any item is built, since items point into surfaces_.
    if (frame % 120 == 0)
        std::erase_if(surfaces_, [this](const auto& e) { return e.second.lastUsed < frame_ - kStaleFrames; });
    CollectLights();
    const std::vector<Camera*> cameras = Camera::allCameras();
    drawn_.clear();
    // Without cameras nothing would be drawn, so the matrices and bounds are not worked out.
    if (!cameras.empty()) {
        for (Renderer* renderer : Renderer::All()) {
            if (!renderer->IsVisible()) continue;
            const GameObject& object = renderer->gameObject();
            if (object.IsAsset()) continue;
            const Mesh* mesh = renderer->DrawnMesh();
            if (!mesh || mesh->triangles().empty()) continue;
            const Matrix4x4 model = renderer->transform().localToWorldMatrix();
            const int layerBit = 1 << object.layer();
            // Needs the lights already collected. Layer 3 gives layerBit 8, so a light whose
            // culling mask contains 8 sets its bit here.
            int lightMask = 0;
            for (size_t i = 0; i < lights_.size(); ++i)
                if (lights_[i].cullingMask & layerBit) lightMask |= 1 << i;
            drawn_.push_back(
                Drawn{renderer, mesh, renderer->bounds(), model, NormalMatrix(model), layerBit, lightMask});
        }
    }
    for (Camera* camera : cameras) {
        View view;
        view.viewport = camera->pixelRect();
        if (view.viewport.width < 1 || view.viewport.height < 1) continue;
        view.viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        view.position = camera->transform().position();
        view.clear = camera->clearFlags;
        view.background = camera->backgroundColor;
        view.first = items_.size();
        const Vector3 forward = camera->transform().forward();
        const auto planes = FrustumPlanes(view.viewProjection);
        for (const Drawn& d : drawn_) {
            if (!(camera->cullingMask & d.layerBit) || Outside(planes, d.box)) continue;
            // Measured at the centre of the box, so it can be negative for a large object that the
            // camera stands in.
            const float depth = glm::dot(d.box.center - view.position, forward);
            const OutlineState& outline = d.renderer->outline;
            // Each material draws the whole mesh, so a renderer with two materials yields two
            // items.
            for (const auto& material : d.renderer->sharedMaterials()) {
                if (!material) continue;
                items_.push_back(Item{d.mesh, &SurfaceOf(*material), d.model, d.normal, depth, d.lightMask,
                                      outline.enabled, outline.color, outline.width});
            }
        }
        view.count = items_.size() - view.first;
        // Sorts only this camera's tail of the list; earlier views keep their ranges. Being
        // stable, it leaves items of equal queue and depth in renderer order.
        std::stable_sort(items_.begin() + std::ptrdiff_t(view.first), items_.end(),
                         [](const Item& a, const Item& b) {
                             if (a.surface->queue != b.surface->queue)
                                 return a.surface->queue < b.surface->queue;
                             // Transparency follows from the queue, so two items that get here
                             // agree on it and the order stays consistent. Near opaque surfaces
                             // first lets the depth test reject what they hide; blending needs the
                             // far ones drawn first.
                             return a.surface->transparent ? a.depth > b.depth : a.depth < b.depth;
                         });
        views_.push_back(view);
    }
}

// Counts on Submit's state: the surface program in use, texture unit 0 active, back faces culled
// and an outline width of zero. It hands the same state on to the next item.
void ScenePass::DrawItem(const Item& item, FrameStats& stats) {
    const GpuMesh* mesh = cache_.MeshFor(*item.mesh);
    if (!mesh) return;
    const Surface& s = *item.surface;
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(item.normal));
    glUniform1i(u_.lightMask, item.lightMask);
    glBindVertexArray(mesh->vao.id());
    // Transparent surfaces are still tested against depth but do not write it, so they cannot
    // block one another.
    if (s.transparent) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (s.mode == 3) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(s.lightMap));
        // Back to unit 0, because the texture lookup and bind below act on the active unit.
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, cache_.TextureFor(s.texture));
    glUniform4f(u_.color, s.color.r, s.color.g, s.color.b, s.color.a);
    glUniform4fv(u_.textureST, 1, glm::value_ptr(s.textureST));
    glUniform1i(u_.mode, s.mode);
    glUniform1f(u_.gloss, s.gloss);
    glUniform3f(u_.emission, s.emission.x, s.emission.y, s.emission.z);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += mesh->indexCount / 3;
    if (item.outline && item.outlineWidth > 0) {
        // The hull behind the surface, pushed out: only its rim shows around the silhouette.
        glCullFace(GL_FRONT);
        glUniform1i(u_.mode, 2);
        glUniform4f(u_.color, item.outlineColor.r, item.outlineColor.g, item.outlineColor.b,
                    item.outlineColor.a);
        glUniform1f(u_.outlineWidth, item.outlineWidth);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        // The width and the culled side are not set per item, so they must be restored here or the
        // next surface would be drawn as a hull. The mode and colour are set again by each item.
        glUniform1f(u_.outlineWidth, 0.0f);
        glCullFace(GL_BACK);
        ++stats.drawCalls;
        stats.triangles += mesh->indexCount / 3;
    }
}

void ScenePass::Submit(FrameStats& stats) {
    // glClear ignores the viewport but obeys the scissor box, so this keeps one camera's clear out
    // of another's area.
    glEnable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW);  // clockwise triangles face the viewer in the engine's left-handed frame
    glCullFace(GL_BACK);
    // Alpha has its own factors so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const View& view : views_) {
        ++stats.cameras;
        const GLint x = GLint(view.viewport.x), y = GLint(view.viewport.y);
        const GLsizei w = GLsizei(view.viewport.width), h = GLsizei(view.viewport.height);
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        // Clearing depth obeys the depth mask, which a transparent item at the end of the previous
        // view leaves off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        switch (view.clear) {
            case CameraClearFlags::Skybox:
                // Colour needs no clear, since the sky triangle covers the whole viewport. With
                // the depth test off it writes no depth either, so the scene draws over it.
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                sky_.Use();
                glUniform3f(skyHorizon_, skyHorizon.r, skyHorizon.g, skyHorizon.b);
                glUniform3f(skyZenith_, skyZenith.r, skyZenith.g, skyZenith.b);
                // The sky has no vertex data, but the core profile still needs a vertex array
                // bound to draw.
                glBindVertexArray(skyVao_.id());
                glDrawArrays(GL_TRIANGLES, 0, 3);
                ++stats.drawCalls;
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        // Uniform calls go to the program in use, so this comes after the sky and before the
        // values below.
        surface_.Use();
        glUniform1i(u_.texture, 0);
        glUniform1i(u_.lightMap, 1);
        glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        glUniform3f(u_.camera, view.position.x, view.position.y, view.position.z);
        glUniform3f(u_.ambient, ambient.r, ambient.g, ambient.b);
        glUniform2f(u_.viewport, float(w), float(h));
        glUniform1f(u_.outlineWidth, 0.0f);
        glUniform1i(u_.lightCount, GLint(lights_.size()));
        if (!lights_.empty()) {
            // Each uniform array is uploaded from contiguous memory, while LightData interleaves
            // the three vectors, so they are split up first.
            std::array<Vector4, shaders::kMaxLights> positions{}, colors{}, spots{};
            for (size_t i = 0; i < lights_.size(); ++i) {
                positions[i] = lights_[i].position;
                colors[i] = lights_[i].color;
                spots[i] = lights_[i].spot;
            }
            const auto n = GLsizei(lights_.size());
            glUniform4fv(u_.lightPosition, n, glm::value_ptr(positions[0]));
            glUniform4fv(u_.lightColor, n, glm::value_ptr(colors[0]));
            glUniform4fv(u_.lightSpot, n, glm::value_ptr(spots[0]));
        }
        for (size_t i = view.first; i < view.first + view.count; ++i) DrawItem(items_[i], stats);
        // Counts items, so a renderer seen by two cameras counts twice.
        stats.renderers += int(view.count);
    }
    // The scissor test, depth test and culling stay enabled on return; a later pass that needs
    // them off must turn them off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine::gl
