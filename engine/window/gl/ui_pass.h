#pragma once
// The interface: every enabled canvas in sort order (higher on top), its elements in hierarchy
// order (later siblings on top), in screen pixels. Masks clip their children to their rect;
// canvas groups fade their subtree (through the graphics' drawn colour). Then the debug
// overlay's lines, when there are some.
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/window/gl/frame_stats.h"
#include "engine/window/gl/gpu_cache.h"
#include "engine/window/gl/text_cache.h"
#include "engine/window/gl/ui_geometry.h"

namespace engine::gl {

class UiPass {
  public:
    UiPass(GpuCache& cache, TextCache& text);

    void Prepare(int width, int height, int64_t frame, const std::vector<std::string>& overlay);
    void Submit(FrameStats& stats);

  private:
    struct Batch {
        const engine::Texture* texture = nullptr;
        const TextImage* text = nullptr;
        std::optional<Rect> clip;
        size_t first = 0, count = 0;
    };

    void Visit(const GameObject& object, const Canvas& owner, std::optional<Rect> clip);
    void Emit(Graphic& graphic, const std::optional<Rect>& clip);
    // `rt` is the graphic's own rect transform, `rect` where it lies on the screen.
    void EmitImage(Image& image, const RectTransform& rt, const ScreenRect& rect, const Color& color,
                   const std::optional<Rect>& clip);
    void EmitText(Text& text, const RectTransform& rt, const ScreenRect& rect, const Color& color,
                  const std::optional<Rect>& clip);
    void EmitOverlay(const std::vector<std::string>& lines);
    // Starts a batch unless the last one draws with the same texture and clip.
    void Use(const engine::Texture* texture, const TextImage* text, const std::optional<Rect>& clip);
    void Close();

    GpuCache& cache_;
    TextCache& text_;
    Program program_;
    Object vao_{ObjectKind::VertexArray};
    Object buffer_{ObjectKind::Buffer};
    GLint screen_ = -1, texture_ = -1;
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    int width_ = 0, height_ = 0;
    int64_t frame_ = 0;
};

}  // namespace engine::gl
