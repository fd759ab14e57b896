#pragma once
// Graphics: the visible elements of a canvas (images, raw images, texts) and the raycast targets
// that pointer events hit. A graphic's drawn colour is its colour times its tint (what
// cross-fades animate, white at rest), with the alpha of the canvas groups above it.
#include <memory>
#include <optional>

#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Canvas;

class Graphic : public UIBehaviour {
  public:
    Color color = Color::white;
    bool raycastTarget = true;
    // Left, bottom, right, top: shrinks the hit area (negative values grow it).
    Vector4 raycastPadding{0.0f};
    std::shared_ptr<Material> material;

    Color tint() const { return tint_; }
    Color drawnColor() const;
    // Fades the tint to `target` over `duration` seconds (unscaled time when ignoreTimeScale),
    // at once for a duration of 0. Without useAlpha the alpha stays, without useRGB the colour.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool IsFading() const { return fade_.has_value(); }

    // The nearest canvas above (itself included), or nullptr.
    Canvas* canvas() const;
    // Whether a pointer at the screen point hits this graphic: inside its rect, with no canvas
    // group, mask or other filter above refusing it. Ignores raycastTarget and the enabled flag.
    virtual bool Raycast(const Vector2& screenPoint) const;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
        v("raycastPadding", raycastPadding);
        v("material", material);
    }

    void OnDisable() override;

  private:
    friend class CanvasUpdateSystem;
    // False once the fade is over.
    bool StepFade(float deltaTime, float unscaledDeltaTime);
    struct Fade {
        Color from, to;
        float duration = 0, elapsed = 0;
        bool ignoreTimeScale = true, useAlpha = true, useRGB = true;
    };
    std::optional<Fade> fade_;
    Color tint_ = Color::white;
};

// A graphic that masks clip (images, raw images, texts).
class MaskableGraphic : public Graphic {
  public:
    bool maskable = true;

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("maskable", maskable);
    }
};

// What an image or a text tells layouts: its preferred size, nothing else.
class ContentLayoutElement : public ILayoutElement {
  public:
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
};

class Image : public MaskableGraphic, public ContentLayoutElement {
  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin = 0;
    float pixelsPerUnitMultiplier = 1.0f;

    // Clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float value) { fillAmount_ = Clamp01(value); }

    std::shared_ptr<Texture> mainTexture() const { return sprite ? sprite->texture : nullptr; }
    // Sizes the rect to the sprite's pixel size.
    void SetNativeSize();

    float preferredWidth() const override;
    float preferredHeight() const override;

    template <class V>
    void Fields(V& v) {
        MaskableGraphic::Fields(v);
        v("sprite", sprite);
        v("imageType", type);  // "type" names the component in documents
        v("preserveAspect", preserveAspect);
        v("fillCenter", fillCenter);
        v("fillMethod", fillMethod);
        v("fillAmount", fillAmount_);
        v("fillClockwise", fillClockwise);
        v("fillOrigin", fillOrigin);
        v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
        if constexpr (V::isReading) fillAmount_ = Clamp01(fillAmount_);
    }

  private:
    float fillAmount_ = 1.0f;
};

ENGINE_ENUM_NAMES(Image::Type, {Image::Type::Simple, "Simple"}, {Image::Type::Sliced, "Sliced"},
                  {Image::Type::Tiled, "Tiled"}, {Image::Type::Filled, "Filled"})
ENGINE_ENUM_NAMES(Image::FillMethod, {Image::FillMethod::Horizontal, "Horizontal"},
                  {Image::FillMethod::Vertical, "Vertical"}, {Image::FillMethod::Radial90, "Radial90"},
                  {Image::FillMethod::Radial180, "Radial180"}, {Image::FillMethod::Radial360, "Radial360"})

// Shows a texture, or the part of it that uvRect selects (0..1 texture coordinates).
class RawImage : public MaskableGraphic {
  public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void SetNativeSize();

    template <class V>
    void Fields(V& v) {
        MaskableGraphic::Fields(v);
        v("texture", texture);
        v("uvRect", uvRect);
    }
};

// Children of a mask are hit (and drawn) only inside the mask's rect. Mask clips to its
// graphic; RectMask2D to its rect. Headless, both clip to the rect.
class Mask : public UIBehaviour {
  public:
    bool showMaskGraphic = true;
    template <class V>
    void Fields(V& v) {
        v("showMaskGraphic", showMaskGraphic);
    }
};

class RectMask2D : public UIBehaviour {
  public:
    Vector4 padding{0.0f};
    template <class V>
    void Fields(V& v) {
        v("padding", padding);
    }
};

}  // namespace engine
