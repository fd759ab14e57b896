#pragma once
// RectTransform: a Transform that places a rectangle inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (fraction of itself), an anchored position (the pivot's
// offset from the anchors' reference point) and a size delta (its size beyond the anchors'
// span). The local position follows from those and the parent's rect, and setting the position
// (local or world) moves the anchored position, so both views always agree. Resizing a rect
// moves and resizes the children anchored to it.
//
// Screen-space canvases map world x/y to screen pixels, so world corners are screen points.
#include <array>
#include <optional>

#include "engine/math/math.h"
#include "engine/scene/transform.h"

namespace engine {

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;

    Vector2 anchorMin() const { return Synced().anchorMin_; }
    Vector2 anchorMax() const { return Synced().anchorMax_; }
    Vector2 pivot() const { return Synced().pivot_; }
    Vector2 anchoredPosition() const { return Synced().anchoredPosition_; }
    Vector3 anchoredPosition3D() const;
    Vector2 sizeDelta() const { return Synced().sizeDelta_; }
    // Lower-left and upper-right corners relative to their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;

    void setAnchorMin(const Vector2& value);
    void setAnchorMax(const Vector2& value);
    // The pivot point stays where it is; the rect moves around it.
    void setPivot(const Vector2& value);
    void setAnchoredPosition(const Vector2& value);
    void setAnchoredPosition3D(const Vector3& value);
    void setSizeDelta(const Vector2& value);
    void setOffsetMin(const Vector2& value);
    void setOffsetMax(const Vector2& value);

    // The rectangle in local space: its pivot at the origin.
    Rect rect() const;
    // Corners in local and world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Sets the size along one axis, keeping the anchors (sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The anchored position that puts the pivot at a point of the parent's local space.
    Vector2 AnchoredPositionForLocalPoint(const Vector2& parentLocalPoint) const {
        return parentLocalPoint - ReferencePoint();
    }

    // The parent's rect transform, if the parent has one.
    RectTransform* parentRect() const;
    // Re-derives the local position and children after a change the rect did not see.
    void ForceUpdateRectTransforms();

    template <class V>
    void Fields(V& v) {
        if constexpr (!V::isReading) Synced();
        Transform::Fields(v);
        v("anchorMin", anchorMin_);
        v("anchorMax", anchorMax_);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", sizeDelta_);
        v("pivot", pivot_);
        if constexpr (V::isReading) {
            // A document that places the rect only by "position" keeps that position.
            const bool byPosition = v.json().contains("position") && !v.json().contains("anchoredPosition");
            pending_ = byPosition ? Pending::FromLocal : Pending::FromAnchored;
        }
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    void OnTransformChanged() override;
    void OnHierarchyChanged() override;

  private:
    enum class Pending { None, FromLocal, FromAnchored };

    // The position of the anchors' reference point (where the pivot sits at anchored (0, 0)) in
    // the parent's local space.
    Vector2 ReferencePoint() const;
    Rect ParentRectLocal() const;
    const RectTransform& Synced() const;
    void Sync();
    // Children must have settled their anchored positions against the old rect before it moves.
    void BeforeChange();
    // Applies the anchored position to the local position and tells children and components
    // when the rect moved or changed size.
    void Apply();
    void NotifyDimensions();
    void NotifyParentLayout() const;
    // Tells the parent's components that its children changed, and marks its layout.
    void NotifyParentChildren() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0.0f, 0.0f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};

    // What ReplaceTransform or a document left to reconcile.
    Pending pending_ = Pending::FromLocal;
    Vector3 lastLocal_{0.0f, 0.0f, 0.0f};
    std::optional<Rect> lastRect_;
    bool applying_ = false;
    // Compared only, never followed: the parent it was last seen under.
    const Transform* lastParent_ = nullptr;
};

// Conversions between screen points and rect transforms of screen-space canvases.
namespace RectTransformUtility {

// The point in `rect`'s local space (pivot at the origin) under a screen point, found along the
// screen's depth axis. False when the rect's plane is edge-on to the screen.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                        Vector2& localPoint);
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                        Vector3& worldPoint);
// The anchored position that puts `rect`'s pivot under a screen point (in its parent's space).
bool ScreenPointToAnchoredPosition(const RectTransform& rect, const Vector2& screenPoint,
                                   Vector2& anchoredPosition);
// Whether the screen point falls inside the rect (min edges in, max edges out). `padding`
// (left, bottom, right, top) shrinks the area; negative values grow it.
bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                  const Vector4& padding = Vector4(0.0f));
inline Vector2 WorldToScreenPoint(const Vector3& worldPoint) {
    return Vector2(worldPoint.x, worldPoint.y);
}

}  // namespace RectTransformUtility

}  // namespace engine
