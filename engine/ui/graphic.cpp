/*
 * Works out the colour graphics are drawn with, runs their tint fades, tests whether a screen
 * point hits them and sizes images to their content. CrossFadeColor stores a fade and hands the
 * graphic to CanvasUpdateSystem; StepFade then moves the tint until it returns false. Disabling a
 * graphic jumps to the end of its fade. The registrations at the end give the component types
 * their named operations.
 */
#include "engine/ui/graphic.h"

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine {

// ---- Graphic -----------------------------------------------------------------------------

Color Graphic::drawnColor() const {
    Color c = color * tint_;
    c.a *= CanvasGroup::CombinedAlpha(gameObject());
    return c;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
    if (!useRGB && !useAlpha) return;
    Color to = target;
    // Channels left out of the fade take the current tint as their end, so they stay put: fading
    // alpha to 0 from a tint of (1, 0.5, 0.5, 1) ends at (1, 0.5, 0.5, 0).
    if (!useRGB) to = Color(tint_.r, tint_.g, tint_.b, target.a);
    if (!useAlpha) to.a = tint_.a;
    // A hidden graphic shows nothing of a fade: it takes the end colour at once.
    if (duration <= 0 || !IsActiveAndEnabled() || !World::TryCurrent()) {
        tint_ = to;
        fade_.reset();
        return;
    }
    // Starts from the present tint, so replacing a running fade causes no jump. StepFade divides
    // by the duration, which is why 0 has to return above.
    fade_ = Fade{tint_, to, duration, 0.0f, ignoreTimeScale, useAlpha, useRGB};
    World::Current().Get<CanvasUpdateSystem>().StartFade(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(Color(1.0f, 1.0f, 1.0f, alpha), duration, ignoreTimeScale, true, false);
}

bool Graphic::StepFade(float deltaTime, float unscaledDeltaTime) {
    if (!fade_) return false;
    Fade& f = *fade_;
    f.elapsed += f.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
    // With a duration of 2, 0.5 seconds in gives t = 0.25; the clamp keeps a long frame from
    // overshooting.
    const float t = Clamp01(f.elapsed / f.duration);
    tint_ = Lerp(f.from, f.to, t);
    if (t < 1.0f) return true;
    fade_.reset();
    return false;
}

void Graphic::OnDisable() {
    if (fade_) {
        tint_ = fade_->to;
        fade_.reset();
    }
}

Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* canvas = LiveComponent<Canvas>(t->gameObject())) return canvas;
    return nullptr;
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
    const auto* rect = dynamic_cast<const RectTransform*>(&transform());
    if (!rect || !RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, raycastPadding))
        return false;
    if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
    // Starts at the parent, so a mask does not clip the graphic on its own object. Every enabled
    // mask further up must contain the point.
    for (const Transform* t = rect->parent(); t; t = t->parent()) {
        const auto* clip = dynamic_cast<const RectTransform*>(t);
        if (!clip) continue;
        for (const auto& c : t->gameObject().components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (dynamic_cast<const Mask*>(c.get()) &&
                !RectTransformUtility::RectangleContainsScreenPoint(*clip, screenPoint))
                return false;
            if (auto* m = dynamic_cast<const RectMask2D*>(c.get());
                m && !RectTransformUtility::RectangleContainsScreenPoint(*clip, screenPoint, m->padding))
                return false;
        }
    }
    return true;
}

// ---- Image and RawImage ------------------------------------------------------------------

float Image::preferredWidth() const {
    // A sprite 100 wide with a multiplier of 2 prefers 50.
    return sprite && pixelsPerUnitMultiplier > 0 ? sprite->rect.width / pixelsPerUnitMultiplier : 0.0f;
}

float Image::preferredHeight() const {
    return sprite && pixelsPerUnitMultiplier > 0 ? sprite->rect.height / pixelsPerUnitMultiplier : 0.0f;
}

namespace {
void SetNativeRectSize(RectTransform& rect, const Vector2& size) {
    // With both anchors at one point, sizeDelta is the size itself rather than an addition to a
    // stretched rect.
    rect.setAnchorMax(rect.anchorMin());
    rect.setSizeDelta(size);
}
}  // namespace

void Image::SetNativeSize() {
    if (!sprite) return;
    SetNativeRectSize(rectTransform(), Vector2(preferredWidth(), preferredHeight()));
}

void RawImage::SetNativeSize() {
    if (!texture) return;
    // A 256x128 texture showing half its width gives 128x128.
    SetNativeRectSize(rectTransform(), texture->size() * uvRect.size());
}

namespace {

template <class T>
void GraphicOps(TypeBuilder<T>& type) {
    type.Op("color", [](T& g, Color c) { g.color = c; });
    type.Op("raycastTarget", [](T& g, bool on) { g.raycastTarget = on; });
    type.Op("CrossFadeAlpha", [](T& g, float alpha, float duration, bool ignoreTimeScale) {
        g.CrossFadeAlpha(alpha, duration, ignoreTimeScale);
    });
}

}  // namespace

ENGINE_REGISTER(Image) {
    GraphicOps(type);
    // Goes through the setter, so the value is clamped to 0..1.
    type.Op("fillAmount", &Image::setFillAmount);
}
ENGINE_REGISTER(RawImage) {
    GraphicOps(type);
}
ENGINE_REGISTER(Text) {
    GraphicOps(type);
    type.Op("text", [](Text& t, std::string value) { t.setText(std::move(value)); });
    type.Op("fontSize", &Text::setFontSize);
}
ENGINE_REGISTER(Mask) {}
ENGINE_REGISTER(RectMask2D) {}

}  // namespace engine
