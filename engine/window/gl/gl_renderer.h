#pragma once
// Draws a frame of the running world with OpenGL 3.3 core: the scenes through their cameras,
// then the interface, into an offscreen frame of the screen's size that a window shows and a
// screenshot reads. Needs a current context (Window makes one); its header keeps OpenGL out.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"
#include "engine/window/gl/frame_stats.h"

namespace engine {

class GLRenderer {
  public:
    // Throws std::runtime_error when the context is older than 3.3 or a shader does not build.
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws into the frame, sized width x height pixels (the screen's size, which cameras and
    // canvases already use). With `finish`, waits for the driver and times the wait.
    void Render(int width, int height, bool finish = false);
    // Copies the frame onto the window (the default framebuffer) of that size.
    void Present(int width, int height) const;
    // The last frame's pixels (opaque; rows from the bottom).
    std::shared_ptr<Texture> ReadPixels() const;

    // Lines drawn over everything at the top-left (the debug overlay); none by default.
    void SetOverlay(std::vector<std::string> lines);
    const FrameStats& stats() const;

    // The light every surface gets from all around.
    Color ambientColor() const;
    void setAmbientColor(const Color& color);

    // Meshes uploaded so far (a mesh that changes is uploaded again).
    int meshUploads() const;
    // The renderer string of the driver ("llvmpipe ..." under Mesa's software renderer).
    std::string driver() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
