/*
 * Draws the scene and then the interface over it into an offscreen framebuffer, which Present
 * copies to the window and ReadPixels turns into a texture. Render has two stages: both passes
 * prepare, timed as this thread's CPU time, then both submit, timed as wall time. The passes share
 * one GPU cache and get the same frame number. An OpenGL context must be current before the
 * constructor runs, since building Impl already creates OpenGL objects.
 */
#include "engine/window/gl/gl_renderer.h"

#include <ctime>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/project_settings.h"
#include "engine/window/gl/gl_objects.h"
#include "engine/window/gl/gpu_cache.h"
#include "engine/window/gl/scene_pass.h"
#include "engine/window/gl/text_cache.h"
#include "engine/window/gl/ui_pass.h"

namespace engine {

namespace {

// CPU time of this thread: what our own code costs, whatever else the machine does.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds to milliseconds: 2 s and 500000000 ns give 2000 + 500 = 2500.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Wall time, so waiting inside the driver counts as well. The monotonic clock does not jump when
// the system time is set.
double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void RequireContext() {
    // epoxy gives the version as major * 10 + minor: 3.2 is 32, too old, and the division and
    // remainder turn it back into "3.2".
    if (epoxy_gl_version() < 33)
        throw std::runtime_error("OpenGL 3.3 or newer is needed, the context offers " +
                                 std::to_string(epoxy_gl_version() / 10) + "." +
                                 std::to_string(epoxy_gl_version() % 10));
}

// The project settings may set the light from all around: {"render": {"ambientColor": [r, g, b, a]}}.
Color AmbientFromSettings(const Color& fallback) {
    const auto& doc = ProjectSettings::Get().document;
    // Leaving the setting out is fine and gives no warning; only a malformed one is logged below.
    if (!doc.is_object() || !doc.contains("render") || !doc["render"].contains("ambientColor"))
        return fallback;
    const auto& c = doc["render"]["ambientColor"];
    if (!c.is_array() || c.size() < 3 || !c[0].is_number() || !c[1].is_number() || !c[2].is_number()) {
        Log::Warning("ProjectSettings render/ambientColor is no [r, g, b] list; the default is used");
        return fallback;
    }
    // A fourth number is ignored: alpha is set to 1.
    return Color(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1.0f);
}

}  // namespace

// Members are built in the order they are declared, so cache and text must stay above the passes
// that are built from them.
struct GLRenderer::Impl {
    gl::GpuCache cache;
    gl::TextCache text;
    gl::ScenePass scene{cache};
    gl::UiPass ui{cache, text};
    gl::Object framebuffer{gl::ObjectKind::Framebuffer};
    gl::Object color{gl::ObjectKind::Texture};
    gl::Object depth{gl::ObjectKind::Renderbuffer};
    int width = 0, height = 0;
    int64_t frame = 0;
    FrameStats stats;
    std::vector<std::string> overlay;

    void Resize(int w, int h) {
        // Storage is made again only when the size changes; the first call always gets past this,
        // as Render rejects sizes below 1 and width starts at 0.
        if (w == width && h == height) return;
        width = w;
        height = h;
        glBindTexture(GL_TEXTURE_2D, color.id());
        // The null pointer reserves the pixels without filling them; Render clears them before
        // drawing.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default filter for shrinking expects mipmaps, and this texture has a single level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id(), 0);
        // One renderbuffer serves as both depth and stencil, matching its packed 24 + 8 bit
        // format.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.id());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the offscreen frame of " + std::to_string(w) + " x " +
                                     std::to_string(h) + " pixels cannot be made");
    }
};

GLRenderer::GLRenderer() {
    // Must come first: on a context that is too old this gives a readable error before any OpenGL
    // object is made.
    RequireContext();
    impl_ = std::make_unique<Impl>();
    // The scene pass's own ambient color is the fallback when the settings give none.
    impl_->scene.ambient = AmbientFromSettings(impl_->scene.ambient);
}

GLRenderer::~GLRenderer() = default;

void GLRenderer::Render(int width, int height, bool finish) {
    // An empty size draws nothing and leaves the last frame and its stats as they were.
    if (width < 1 || height < 1) return;
    Impl& s = *impl_;
    s.stats = FrameStats{};
    ++s.frame;

    const double prepareStart = ThreadMs();
    s.scene.Prepare(s.frame);
    s.ui.Prepare(width, height, s.frame, s.overlay);
    s.stats.prepareMs = ThreadMs() - prepareStart;

    const double submitStart = WallMs();
    // Resizing talks to OpenGL, so it counts as submit time. It must come before the bind and the
    // clear, which need storage of the new size.
    s.Resize(width, height);
    s.cache.BeginFrame(s.frame);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer.id());
    glViewport(0, 0, width, height);
    // glClear obeys the scissor test and the depth mask. State left over from earlier drawing
    // could otherwise keep part of the color or all of the depth from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.scene.Submit(s.stats);
    s.ui.Submit(s.stats);
    s.stats.submitMs = WallMs() - submitStart;

    if (finish) {
        const double finishStart = WallMs();
        // Blocks until the driver has carried out all commands, so it runs only on request.
        glFinish();
        s.stats.finishMs = WallMs() - finishStart;
    }
}

void GLRenderer::Present(int width, int height) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test would also cut off the clear and the copy below.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window may differ in size from the frame; the copy then stretches it, taking the nearest
    // pixel.
    glBlitFramebuffer(0, 0, impl_->width, impl_->height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<Texture> GLRenderer::ReadPixels() const {
    const int w = impl_->width, h = impl_->height;
    if (w < 1 || h < 1) throw std::runtime_error("no frame has been drawn yet");
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer.id());
    // A row of w * 4 bytes is always a multiple of 4, so no padding is added and the buffer's size
    // is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<Color> colors(size_t(w) * size_t(h));
    // Bytes become 0..1, so 51 gives 0.2. The alpha byte is skipped, as the image is RGB24.
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = Color(bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f, 1.0f);
    auto image = std::make_shared<Texture>(w, h, TextureFormat::RGB24);
    image->name = "Frame";
    image->SetPixels(colors);
    return image;
}

void GLRenderer::SetOverlay(std::vector<std::string> lines) {
    // The lines stay until the next call replaces them; each Render hands them to the interface
    // pass.
    impl_->overlay = std::move(lines);
}
const FrameStats& GLRenderer::stats() const {
    return impl_->stats;
}
Color GLRenderer::ambientColor() const {
    return impl_->scene.ambient;
}
void GLRenderer::setAmbientColor(const Color& color) {
    impl_->scene.ambient = color;
}
int GLRenderer::meshUploads() const {
    return impl_->cache.meshUploads();
}
std::string GLRenderer::driver() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on an error, and a std::string must not be built from null.
    return renderer ? renderer : "";
}

}  // namespace engine
