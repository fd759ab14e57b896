/*
 * Draws the interface in two stages. Prepare walks the canvases in render order and fills one
 * vertex list, split into batches that share a texture, text image and clip; Submit uploads the
 * list and draws the batches in that order. With depth testing off, the order of appending alone
 * decides what lies on top. Emitters must call Use before they append, because a batch begins at
 * the current end of the list. Batches hold plain pointers to textures and cached text images,
 * which must stay alive from Prepare to Submit.
 */
#include "engine/window/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/window/gl/shaders.h"

namespace engine::gl {

// Two floats of position, two of texture coordinates and four of colour. A field added to UiVertex
// needs matching attribute pointers in the constructor.
static_assert(sizeof(UiVertex) == 8 * sizeof(float), "the vertex layout below assumes packed floats");

namespace {

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    // No value means no clipping so far, which differs from an empty rect, where nothing shows.
    if (!a) return b;
    // For 0 to 10 and 20 to 30, x0 is 20 and the right side is raised from 10 to 20, leaving zero
    // width rather than a negative one.
    const float x0 = std::max(a->xMin(), b.xMin()), y0 = std::max(a->yMin(), b.yMin());
    // Disjoint rects leave an empty one, which draws nothing.
    return Rect::MinMaxRect(x0, y0, std::max(x0, std::min(a->xMax(), b.xMax())),
                            std::max(y0, std::min(a->yMax(), b.yMax())));
}

// Screen pixels per unit of the rect's own space.
float PixelScale(const RectTransform& rt, const ScreenRect& screen) {
    // A rect 100 units wide that covers 200 pixels gives 2. The height stands in when the width is
    // zero. Screen lengths are measured along the edges, so rotation doesn't change the result.
    const Rect local = rt.rect();
    if (local.width > 1e-6f) return screen.width() / local.width;
    if (local.height > 1e-6f) return screen.height() / local.height;
    return 1.0f;
}

// Treats a disabled component like a missing one, so a switched-off mask neither clips nor hides
// its graphic.
template <class T>
T* Live(const GameObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

}  // namespace

UiPass::UiPass(GpuCache& cache, TextCache& text)
    : cache_(cache), text_(text), program_("interface", shaders::kUiVertex, shaders::kUiFragment) {
    screen_ = program_.Uniform("uScreen");
    texture_ = program_.Uniform("uTexture");
    glBindVertexArray(vao_.id());
    // The attribute pointers below record the buffer bound at the time of the call, so it must be
    // bound first. Submit later refills the same buffer, and the recorded layout stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
    constexpr GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

// Compares with the last batch only. Merging with an earlier one would save draw calls but change
// what covers what, so textures A, B, A make three batches.
void UiPass::Use(const engine::Texture* texture, const TextImage* text, const std::optional<Rect>& clip) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.texture == texture && last.text == text && last.clip == clip) return;
        Close();
    }
    batches_.push_back(Batch{texture, text, clip, vertices_.size(), 0});
}

void UiPass::Close() {
    // The count is whatever was appended since the batch began. Use closes a batch when the next
    // one opens, and Prepare closes the last.
    if (!batches_.empty()) batches_.back().count = vertices_.size() - batches_.back().first;
}

void UiPass::Prepare(int width, int height, int64_t frame, const std::vector<std::string>& overlay) {
    width_ = width;
    height_ = height;
    frame_ = frame;
    vertices_.clear();
    batches_.clear();
    // Must come before the walk below collects pointers to text images, or batches could refer to
    // erased ones.
    if (frame % 60 == 0) text_.DropStale(frame);
    std::vector<Canvas*> canvases;
    if (World* world = World::TryCurrent())
        if (auto* system = world->Find<CanvasUpdateSystem>())
            for (Canvas* c : system->canvases())
                if (c->IsActiveAndEnabled() && (c->overrideSorting || c->IsRootCanvas()))
                    canvases.push_back(c);
    // A stable sort keeps canvases of equal order in the sequence the system lists them. Nested
    // canvases without their own sorting aren't in the list; Visit draws them as part of their
    // parent.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->renderOrder() < b->renderOrder(); });
    for (Canvas* canvas : canvases) Visit(canvas->gameObject(), *canvas, std::nullopt);
    // Comes last, so the overlay lies above all the canvases.
    EmitOverlay(overlay);
    Close();
    // Use may open a batch to which nothing is then added, such as a filled image with amount 0.
    std::erase_if(batches_, [](const Batch& b) { return b.count == 0; });
}

// Draws an object before its children, so children cover their parent. The clip is passed by
// value: narrowing it here affects this object's descendants but not its siblings.
void UiPass::Visit(const GameObject& object, const Canvas& owner, std::optional<Rect> clip) {
    if (!object.activeInHierarchy()) return;
    if (const auto* canvas = object.GetComponent<Canvas>(); canvas && canvas != &owner)
        if (!canvas->IsActiveAndEnabled() || canvas->overrideSorting) return;  // hidden, or drawn on its own
    const Mask* mask = Live<Mask>(object);
    const RectMask2D* rectMask = Live<RectMask2D>(object);
    // Emitted before the clip is narrowed, so a mask doesn't cut its own graphic. Hiding the
    // mask's graphic leaves the clipping of its children in place.
    if (Graphic* graphic = object.GetComponent<Graphic>(); graphic && graphic->IsActiveAndEnabled())
        if (!mask || mask->showMaskGraphic) Emit(*graphic, clip);
    if (mask || rectMask) {
        if (const auto* rt = dynamic_cast<const RectTransform*>(&object.transform())) {
            const ScreenRect screen = ScreenRect::FromCorners(rt->GetWorldCorners());
            // Clips are upright rects, the form glScissor takes, so a rotated mask clips to its
            // bounding box.
            Rect area = screen.Bounds();
            if (rectMask) {
                const float s = PixelScale(*rt, screen);
                // Padding is in the rect's own units and is scaled to pixels. If it exceeds the
                // size, the clip ends up empty instead of inverted: 0 to 100 with 80 on the left
                // and 40 on the right becomes 80 to 80.
                const Vector4 p = rectMask->padding * s;
                area = Rect::MinMaxRect(area.xMin() + p.x, area.yMin() + p.y,
                                        std::max(area.xMin() + p.x, area.xMax() - p.z),
                                        std::max(area.yMin() + p.y, area.yMax() - p.w));
            }
            clip = Intersect(clip, area);
        }
    }
    for (const Transform* child : object.transform().children()) Visit(child->gameObject(), owner, clip);
}

void UiPass::Emit(Graphic& graphic, const std::optional<Rect>& clip) {
    const auto* rt = dynamic_cast<const RectTransform*>(&graphic.transform());
    if (!rt) return;
    Color color = graphic.drawnColor();
    if (graphic.material && graphic.material->HasColor(graphic.material->mainColorProperty()))
        color = color * graphic.material->color();
    if (color.a <= 0.0f) return;
    const auto* maskable = dynamic_cast<const MaskableGraphic*>(&graphic);
    // A graphic that opts out of masking ignores the clips of all its ancestors, not just the
    // nearest.
    const std::optional<Rect> used = maskable && !maskable->maskable ? std::nullopt : clip;
    // Skipping here saves laying out text and building vertices that the scissor would discard.
    if (used && (used->width <= 0 || used->height <= 0)) return;
    const ScreenRect rect = ScreenRect::FromCorners(rt->GetWorldCorners());
    if (auto* image = dynamic_cast<Image*>(&graphic)) {
        EmitImage(*image, *rt, rect, color, used);
    } else if (auto* raw = dynamic_cast<RawImage*>(&graphic)) {
        Use(raw->texture.get(), nullptr, used);
        AppendQuad(vertices_, rect, raw->uvRect, color);
    } else if (auto* text = dynamic_cast<Text*>(&graphic)) {
        EmitText(*text, *rt, rect, color, used);
    }
}

void UiPass::EmitImage(Image& image, const RectTransform& rt, const ScreenRect& rect, const Color& color,
                       const std::optional<Rect>& clip) {
    const Sprite* sprite = image.sprite.get();
    const engine::Texture* texture = sprite ? sprite->texture.get() : nullptr;
    Rect uv = sprite ? sprite->textureRect() : Rect(0, 0, 1, 1);
    if (const auto& material = image.material) {
        const std::string name = material->mainTextureProperty();
        if (material->HasTexture(name)) {
            // The sprite's texture has priority and the material's fills in only without a sprite,
            // while the material's scale and offset apply to both.
            if (!sprite) texture = material->GetTexture(name).get();
            const Vector2 scale = material->GetTextureScale(name), offset = material->GetTextureOffset(name);
            // With scale 2 and offset 0.1, a sprite from 0.5 with width 0.5 moves to 1.1 with
            // width 1.
            uv = Rect(uv.x * scale.x + offset.x, uv.y * scale.y + offset.y, uv.width * scale.x,
                      uv.height * scale.y);
        }
    }
    Use(texture, nullptr, clip);
    ScreenRect area = rect;
    // Sliced images are left out, as stretching the middle is how they fill their rect. The pivot
    // decides on which side the unused space falls.
    if (image.preserveAspect && sprite && sprite->rect.height > 0 && image.type != Image::Type::Sliced) {
        area = rect.Sub(PreserveAspectArea(Vector2(rect.width(), rect.height()),
                                           sprite->rect.width / sprite->rect.height, rt.pivot()));
    }
    switch (image.type) {
        case Image::Type::Filled:
            AppendFilled(vertices_, area, uv, image.fillMethod, image.fillOrigin, image.fillAmount(),
                         image.fillClockwise, color);
            return;
        case Image::Type::Sliced:
        case Image::Type::Tiled:
            // Without a border, or a texture with a size to divide by, the image falls through to
            // the plain quad at the end.
            if (sprite && sprite->HasBorder() && texture && texture->width() > 0 && texture->height() > 0) {
                const Canvas* canvas = image.canvas();
                const float reference = canvas ? canvas->referencePixelsPerUnit : 100.0f;
                // Turns sprite pixels into canvas units: a border of 10 at 200 pixels per unit,
                // with reference 100 and multiplier 1, is 10 / 2 = 5 units, or 10 screen pixels at
                // a scale of 2. The lower limits prevent a division by zero.
                const float spritePixelsPerUnit =
                    std::max(1e-6f, sprite->pixelsPerUnit / reference *
                                        std::max(1e-6f, image.pixelsPerUnitMultiplier));
                const float s = PixelScale(rt, rect);
                const Vector4 border = sprite->border / spritePixelsPerUnit * s;
                const Vector2 texSize = texture->size();
                // Measured against the whole texture, since `uv` is too: 16 pixels of a texture 64
                // wide are 0.25, even if the sprite covers only part of it.
                const Vector4 uvBorder(sprite->border.x / texSize.x, sprite->border.y / texSize.y,
                                       sprite->border.z / texSize.x, sprite->border.w / texSize.y);
                AppendSliced(vertices_, rect, uv, border, uvBorder, image.fillCenter, color);
                return;
            }
            break;
        case Image::Type::Simple:
            break;
    }
    AppendQuad(vertices_, area, uv, color);
}

void UiPass::EmitText(Text& text, const RectTransform& rt, const ScreenRect& rect, const Color& color,
                      const std::optional<Rect>& clip) {
    const float w = rect.width(), h = rect.height();
    // The placement at the end divides by both lengths.
    if (w <= 0 || h <= 0) return;
    const float scale = PixelScale(rt, rect);
    TextRequest request;
    request.text = text.plainText();
    if (request.text.empty()) return;
    request.font = text.font;
    request.style = text.fontStyle;
    request.lineSpacing = text.lineSpacing;
    request.alignment = int(text.alignment) % 3;
    request.wrapWidth = text.horizontalOverflow == HorizontalWrapMode::Wrap ? int(std::floor(w)) : 0;
    // Glyphs are rasterised at their size on screen, not scaled afterwards: font size 14 at scale
    // 1.5 is drawn at 21 pixels.
    int pixelSize = int(std::lround(float(text.fontSize()) * scale));
    if (text.resizeTextForBestFit)
        pixelSize = text_.BestFit(request, int(std::lround(float(text.resizeTextMinSize) * scale)),
                                  int(std::lround(float(text.resizeTextMaxSize) * scale)), int(std::floor(w)),
                                  int(std::floor(h)), frame_);
    request.pixelSize = pixelSize;
    request.maxHeight = text.verticalOverflow == VerticalWrapMode::Truncate ? int(std::floor(h)) : 0;
    const TextImage* image = text_.Get(request, frame_);
    if (!image) return;
    // Alignments count by rows of three from the top left: 5 is column 2 and row 1, the middle of
    // the right side.
    const int column = int(text.alignment) % 3, row = int(text.alignment) / 3;
    const float bw = float(image->width), bh = float(image->height);
    // A block wider than the rect gets a negative offset: 140 in 100 when centred starts at -20
    // and spills equally on both sides.
    float x = column == 0 ? 0 : column == 1 ? (w - bw) / 2 : w - bw;
    float y = row == 0 ? h - bh : row == 1 ? (h - bh) / 2 : 0;
    // Whole pixels keep glyphs sharp on an upright rect.
    const bool upright = std::abs(rect.right.y) < 1e-4f && std::abs(rect.up.x) < 1e-4f;
    if (upright) {
        // The sum is rounded, not the offset: origin 10.3 plus 5 rounds to 15, so the offset
        // becomes 4.7 and the glyphs land on whole pixels.
        x = std::round(rect.origin.x + x) - rect.origin.x;
        y = std::round(rect.origin.y + y) - rect.origin.y;
    }
    // The area goes in as fractions of the rect, which At turns back into the image's own size, so
    // one texel covers one pixel.
    Use(nullptr, image, clip);
    // The image's first row is its top line.
    AppendQuad(vertices_, rect.Sub(Rect(x / w, y / h, bw / w, bh / h)), Rect(0, 1, 1, -1), color);
}

void UiPass::EmitOverlay(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // A height of 1080 gives 16; below 768 the minimum of 12 applies.
    const int size = std::max(12, height_ / 64);
    const float margin = float(size) * 0.5f;
    std::vector<const TextImage*> images;
    float widest = 0, total = 0;
    for (const auto& line : lines) {
        TextRequest request;
        request.text = line;
        request.font = "DejaVuSansMono";
        request.pixelSize = size;
        const TextImage* image = text_.Get(request, frame_);
        // A null image is kept, so an empty line still takes up its row. The images are gathered
        // before anything is appended because the background needs the widest and must lie beneath
        // them.
        images.push_back(image);
        widest = std::max(widest, image ? float(image->width) : 0.0f);
        total += float(size) * 1.25f;
    }
    const float top = float(height_);
    Use(nullptr, nullptr, std::nullopt);
    AppendQuad(vertices_,
               ScreenRect{{0, top - total - 2 * margin}, {widest + 2 * margin, 0}, {0, total + 2 * margin}},
               Rect(0, 0, 1, 1), Color(0, 0, 0, 0.65f));
    // Rows go down from the top while y points up. At size 16 the margin is 8 and a row takes 20,
    // so three lines need a background 76 high.
    float y = top - margin;
    for (const TextImage* image : images) {
        y -= float(size) * 1.25f;
        if (!image) continue;
        Use(nullptr, image, std::nullopt);
        AppendQuad(vertices_,
                   ScreenRect{{margin, std::round(y)}, {float(image->width), 0}, {0, float(image->height)}},
                   Rect(0, 1, 1, -1), Color(0.85f, 1.0f, 0.85f, 1.0f));
    }
}

// Needs the current OpenGL context and the state left by the last Prepare. With no batches it
// returns before touching any OpenGL state.
void UiPass::Submit(FrameStats& stats) {
    if (batches_.empty()) return;
    glViewport(0, 0, width_, height_);
    // The interface is painted over the scene in list order, and mirrored rects, whose triangles
    // wind the other way, must show as well.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that it adds up as coverage: 0.5 over an opaque pixel
    // gives 0.5 + 0.5 = 1. With the colour's factor it would give 0.75 and leave the target partly
    // transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(screen_, float(width_), float(height_));
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(UiVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    for (const Batch& batch : batches_) {
        if (batch.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10
            // to 21. Screen rects and glScissor both count from the lower left, so y needs no
            // flip.
            const GLint x0 = GLint(std::floor(batch.clip->xMin())),
                        y0 = GLint(std::floor(batch.clip->yMin()));
            const GLint x1 = GLint(std::ceil(batch.clip->xMax())), y1 = GLint(std::ceil(batch.clip->yMax()));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // A text image drawn for the first time is uploaded here, so its texture is created in
        // Submit and not in Prepare.
        glBindTexture(GL_TEXTURE_2D,
                      batch.text ? text_.TextureOf(*batch.text) : cache_.TextureFor(batch.texture));
        glDrawArrays(GL_TRIANGLES, GLint(batch.first), GLsizei(batch.count));
        ++stats.drawCalls;
        stats.triangles += int(batch.count / 3);
    }
    // Scissor and depth mask also affect glClear, so leaving them set would spoil the next clear.
    // Blending stays on and depth testing and culling stay off for whatever draws next.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine::gl
