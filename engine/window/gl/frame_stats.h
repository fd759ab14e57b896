#pragma once
// What drawing one frame cost.
namespace engine {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int renderers = 0;  // scene renderers drawn (after culling)
    double prepareMs =
        0;  // CPU time of our code: walking the scene and the canvases, culling, sorting, geometry, text
    double submitMs =
        0;  // wall time handing it to OpenGL (uploads, state, draw calls), the driver's work included
    double finishMs = 0;  // wall time waiting for the driver to finish the frame (only when asked)
};

}  // namespace engine
