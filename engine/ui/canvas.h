#pragma once
// Module ui: canvases, layout, pointer events, widgets; builds on render, input, platform, scene, time, data.
// Canvases: the roots of the interface. A root canvas is a screen-space overlay: its rect covers
// the screen, scaled by its scale factor, so world x/y are screen pixels and its children measure
// in canvas units. Canvases draw and take pointer events in sortingOrder (higher on top), and
// within a canvas in hierarchy order (later siblings on top).
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Graphic;
class LayoutGroup;

class Canvas : public UIBehaviour {
  public:
    int sortingOrder = 0;
    // A nested canvas with this set sorts by its own sortingOrder instead of its parent's.
    bool overrideSorting = false;
    // Used when no CanvasScaler sets it.
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    // No enabled canvas above it.
    bool IsRootCanvas() const;
    Canvas& rootCanvas();
    // The sorting order its graphics use: its own when root or overriding, else its parent's.
    int renderOrder() const;

    // Sizes every root canvas to the screen and runs pending layout now.
    static void ForceUpdateCanvases();
    // A root canvas covers the screen at its scale factor (the scaler's when it has one); the
    // canvas update does this every frame.
    void FitToScreen();

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("sortingOrder", sortingOrder);
        v("overrideSorting", overrideSorting);
        v("scaleFactor", scaleFactor);
        v("referencePixelsPerUnit", referencePixelsPerUnit);
    }
};

class CanvasScaler : public UIBehaviour {
  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height, between them a geometric blend.
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;

    // The scale factor for the current screen.
    float ComputeScaleFactor() const;
    // Applies it to the canvas of its object now.
    void Handle();

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("uiScaleMode", uiScaleMode);
        v("scaleFactor", scaleFactor);
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("referencePixelsPerUnit", referencePixelsPerUnit);
    }
};

ENGINE_ENUM_NAMES(CanvasScaler::ScaleMode, {CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                  {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})
ENGINE_ENUM_NAMES(CanvasScaler::ScreenMatchMode,
                  {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
                  {CanvasScaler::ScreenMatchMode::Expand, "Expand"},
                  {CanvasScaler::ScreenMatchMode::Shrink, "Shrink"})

// Alpha, interactivity and raycast blocking for a subtree; nested groups combine (alpha
// multiplies, a false flag anywhere wins) up to a group that ignores its parents.
class CanvasGroup : public UIBehaviour {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float value) { alpha_ = Clamp01(value); }
    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool value);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool value);

    // The combined values at an object (1 / true without groups).
    static float CombinedAlpha(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

    void OnEnable() override { Notify(); }
    void OnDisable() override { Notify(); }

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha_);
        v("interactable", interactable_);
        v("blocksRaycasts", blocksRaycasts_);
        v("ignoreParentGroups", ignoreParentGroups_);
        if constexpr (V::isReading) alpha_ = Clamp01(alpha_);
    }

  private:
    void Notify();
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// The interface's frame work: colour fades in the animation step; after LateUpdate, root
// canvases follow the screen and marked layouts rebuild.
class CanvasUpdateSystem final : public Subsystem {
  public:
    int Order() const override { return 100; }
    void Animate() override;
    void PostLateUpdate() override;

    void UpdateCanvases();
    void QueueLayout(RectTransform& root);
    void StartFade(Graphic& graphic);
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void RegisterGroup(LayoutGroup& group);
    void UnregisterGroup(LayoutGroup& group);
    // Enabled canvases, in the order they were enabled.
    std::vector<Canvas*> canvases() const;

  private:
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<LayoutGroup>> groups_;
    std::vector<Ref<RectTransform>> layoutQueue_;
    std::vector<Ref<Graphic>> fading_;
};

}  // namespace engine
