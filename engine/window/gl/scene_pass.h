#pragma once
// The scene: every visible renderer of the loaded scenes through every enabled camera, in depth
// order of the cameras; per camera, opaque surfaces by render queue then near to far, then
// transparent ones far to near. Prepare is all our own work; Submit talks to OpenGL.
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/window/gl/frame_stats.h"
#include "engine/window/gl/gl_objects.h"
#include "engine/window/gl/gpu_cache.h"
#include "engine/window/gl/shaders.h"

namespace engine::gl {

class ScenePass {
  public:
    explicit ScenePass(GpuCache& cache);

    void Prepare(int64_t frame);
    void Submit(FrameStats& stats);

    Color ambient{0.42f, 0.44f, 0.5f, 1.0f};
    Color skyHorizon{0.78f, 0.86f, 0.93f, 1.0f};
    Color skyZenith{0.36f, 0.56f, 0.82f, 1.0f};

  private:
    // What a material asks of the surface shader, read once per material version.
    struct Surface {
        uint64_t version = ~uint64_t(0);
        int64_t lastUsed = 0;
        Color color = Color::white;
        const Texture* texture = nullptr;
        const Texture* lightMap = nullptr;  // the "Lightmapped" shader's "_LightMap"
        Vector4 textureST{1.0f, 1.0f, 0.0f, 0.0f};
        int mode = 0;
        float gloss = 0.2f;
        Vector3 emission{0.0f, 0.0f, 0.0f};
        bool transparent = false;
        int queue = RenderQueue::Geometry;
    };
    struct Item {
        const Mesh* mesh;
        const Surface* surface;
        Matrix4x4 model;
        glm::mat3 normal;
        float depth;    // along the camera's forward axis
        int lightMask;  // bit i: light i reaches the renderer's layer
        bool outline;
        Color outlineColor;
        float outlineWidth;
    };
    struct View {
        Rect viewport;
        Matrix4x4 viewProjection;
        Vector3 position;
        CameraClearFlags clear;
        Color background;
        size_t first = 0, count = 0;
    };
    // A visible renderer's per-frame data, the same through every camera.
    struct Drawn {
        const Renderer* renderer;
        const Mesh* mesh;
        Bounds box;
        Matrix4x4 model;
        glm::mat3 normal;
        int layerBit;
        int lightMask;
    };
    struct LightData {
        Vector4 position;
        Vector4 color;
        Vector4 spot;
        int cullingMask;
    };

    const Surface& SurfaceOf(const Material& material);
    void CollectLights();
    void DrawItem(const Item& item, FrameStats& stats);

    GpuCache& cache_;
    Program surface_;
    Program sky_;
    Object skyVao_{ObjectKind::VertexArray};
    struct {
        GLint model, normalMatrix, viewProjection, textureST, outlineWidth, viewport, texture, lightMap,
            color, mode, ambient, camera, gloss, emission, lightCount, lightMask, lightPosition, lightColor,
            lightSpot;
    } u_{};
    GLint skyHorizon_ = -1, skyZenith_ = -1;

    std::unordered_map<uint64_t, Surface> surfaces_;
    std::vector<Drawn> drawn_;
    std::vector<Item> items_;
    std::vector<View> views_;
    std::vector<LightData> lights_;
    int64_t frame_ = 0;
};

}  // namespace engine::gl
