/*
 * Keeps a rectangle's anchored position and its transform's local position in agreement, and
 * carries rect changes down to child rects and out to UI components and layout. Reads and setters
 * first settle any pending_ view through Synced; a setter that can change the rect then runs
 * BeforeChange, writes its fields and calls Apply. Apply goes from anchored to local position,
 * while OnTransformChanged and OnHierarchyChanged go the other way, with applying_ and lastLocal_
 * keeping the two from echoing each other. The end of the file converts screen points into these
 * spaces and gives UI objects a RectTransform on demand.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

namespace {

template <class F>
void ForEachLiveUIBehaviour(GameObject& object, F&& f) {
    // A notification may add or remove components: walk by index.
    const auto& list = object.components();
    for (size_t i = 0; i < list.size(); ++i)
        if (auto* b = dynamic_cast<UIBehaviour*>(list[i].get()); b && b->IsActiveAndEnabled()) f(*b);
}

// A child with a plain transform is skipped, so recursive walks built on this do not reach rects
// beneath it.
void ForEachChildRect(const GameObject& object, const std::function<void(RectTransform&)>& f) {
    for (const auto& child : object.childObjects())
        if (auto* r = dynamic_cast<RectTransform*>(&child->transform())) f(*r);
}

}  // namespace

// ---- derived values --------------------------------------------------------------------------

RectTransform* RectTransform::parentRect() const {
    return dynamic_cast<RectTransform*>(parent());
}

Rect RectTransform::ParentRectLocal() const {
    const RectTransform* p = parentRect();
    return p ? p->rect() : Rect();
}

// The pivot picks the point within the anchor span. With a parent running from -100 to 100,
// anchors 0.25 and 0.75 and pivot 0.5, it is -100 + 200 * 0.5 = 0.
Vector2 RectTransform::ReferencePoint() const {
    const Rect parent = ParentRectLocal();
    return parent.position() + parent.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

// Computed afresh from the chain of parent rects, and it reads the fields without Synced because
// Sync itself calls it. A parent 200 wide, anchors 0.25 to 0.75 and a size delta of 20 give width
// 120; with pivot 0.5 the rect starts at -60.
Rect RectTransform::rect() const {
    const Vector2 size = ParentRectLocal().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect(-pivot_ * size, size);
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return Vector3(a.x, a.y, localPosition().z);
}

Vector2 RectTransform::offsetMin() const {
    const RectTransform& s = Synced();
    return s.anchoredPosition_ - s.sizeDelta_ * s.pivot_;
}

Vector2 RectTransform::offsetMax() const {
    const RectTransform& s = Synced();
    return s.anchoredPosition_ + s.sizeDelta_ * (Vector2(1.0f) - s.pivot_);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (auto& c : corners) c = MultiplyPoint(m, c);
    return corners;
}

// ---- reconciling the two views of the position -------------------------------------------

const RectTransform& RectTransform::Synced() const {
    if (pending_ != Pending::None) const_cast<RectTransform*>(this)->Sync();
    return *this;
}

void RectTransform::Sync() {
    const Pending how = pending_;
    // Cleared before anything else, since the calls below can lead back into Synced, which would
    // otherwise start Sync again.
    pending_ = Pending::None;
    lastParent_ = parent();
    // With the current rect already recorded, the Apply below sees no change of size and sends no
    // notifications for a freshly loaded rect.
    lastRect_ = rect();
    if (how == Pending::FromLocal) {
        anchoredPosition_ = Vector2(localPosition()) - ReferencePoint();
        lastLocal_ = localPosition();
    } else if (how == Pending::FromAnchored) {
        Apply();
    }
}

// Must run before the fields are written. Take a child anchored to the right edge of a parent 200
// wide with pivot 0.5: local x 80 means anchored -20. Were the parent widened to 300 first, the
// same child would read as -70.
void RectTransform::BeforeChange() {
    Synced();
    // Descendants that still hold only a local position read it against the rects as they are.
    std::function<void(RectTransform&)> settle = [&](RectTransform& r) {
        r.Synced();
        ForEachChildRect(r.gameObject(), settle);
    };
    ForEachChildRect(gameObject(), settle);
}

void RectTransform::Apply() {
    const Vector3 local = localPosition();
    const Vector3 wanted(ReferencePoint() + anchoredPosition_, local.z);
    if (wanted != local) {
        lastLocal_ = wanted;
        // setLocalPosition can call back into OnTransformChanged; the flag stops it from deriving
        // the anchored position again from a value that came from it.
        applying_ = true;
        setLocalPosition(wanted);
        applying_ = false;
    }
    lastLocal_ = localPosition();
    const Rect r = rect();
    // Children are placed relative to this rect, not to its position, so a pure move ends here. A
    // pivot change shifts the rect without resizing it: children are placed again, but no
    // dimension notice is sent.
    if (lastRect_ && *lastRect_ == r) return;
    const bool resized = !lastRect_ || lastRect_->size() != r.size();
    lastRect_ = r;
    ForEachChildRect(gameObject(), [](RectTransform& child) {
        // A child still pending works out its position when it is next synced.
        if (child.pending_ == Pending::None) child.Apply();
    });
    // Comes after the children, so components here are told once the child rects have been
    // updated; resized descendants notify before their ancestors.
    if (resized) NotifyDimensions();
}

void RectTransform::NotifyDimensions() {
    ForEachLiveUIBehaviour(gameObject(), [](UIBehaviour& b) {
        World::Guard(&b, "OnRectTransformDimensionsChange", [&b] { b.OnRectTransformDimensionsChange(); });
    });
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void RectTransform::NotifyParentLayout() const {
    if (RectTransform* p = parentRect()) LayoutRebuilder::MarkLayoutForRebuild(*p);
}

void RectTransform::NotifyParentChildren() const {
    if (RectTransform* p = parentRect()) {
        ForEachLiveUIBehaviour(p->gameObject(), [](UIBehaviour& b) {
            World::Guard(&b, "OnTransformChildrenChanged", [&b] { b.OnTransformChildrenChanged(); });
        });
    }
    NotifyParentLayout();
}

void RectTransform::ForceUpdateRectTransforms() {
    Synced();
    // With no previous rect, Apply treats the rect as resized, so children and components are
    // updated even if nothing differs.
    lastRect_.reset();
    Apply();
}

// ---- setters -----------------------------------------------------------------------------

void RectTransform::setAnchoredPosition(const Vector2& value) {
    // BeforeChange is not needed here: the anchored position does not enter into rect(), so
    // children keep their reference points.
    Synced();
    if (anchoredPosition_ == value) return;
    anchoredPosition_ = value;
    Apply();
}

void RectTransform::setAnchoredPosition3D(const Vector3& value) {
    setAnchoredPosition(Vector2(value));
    const Vector3 local = localPosition();
    if (local.z != value.z) setLocalPosition(Vector3(local.x, local.y, value.z));
}

// An equal value returns early, so setting the same size again neither notifies components nor
// marks a layout. BeforeChange has to precede the assignment, while the old rect can still be
// read.
#define ENGINE_RECT_SETTER(setter, field)              \
    void RectTransform::setter(const Vector2& value) { \
        Synced();                                      \
        if (field == value) return;                    \
        BeforeChange();                                \
        field = value;                                 \
        Apply();                                       \
    }
ENGINE_RECT_SETTER(setAnchorMin, anchorMin_)
ENGINE_RECT_SETTER(setAnchorMax, anchorMax_)
ENGINE_RECT_SETTER(setPivot, pivot_)
ENGINE_RECT_SETTER(setSizeDelta, sizeDelta_)
#undef ENGINE_RECT_SETTER

void RectTransform::setOffsetMin(const Vector2& value) {
    const Vector2 shift = value - offsetMin();
    if (shift == Vector2(0.0f)) return;
    BeforeChange();
    sizeDelta_ -= shift;
    anchoredPosition_ += shift * (Vector2(1.0f) - pivot_);
    Apply();
}

void RectTransform::setOffsetMax(const Vector2& value) {
    const Vector2 shift = value - offsetMax();
    if (shift == Vector2(0.0f)) return;
    BeforeChange();
    sizeDelta_ += shift;
    // Moving by the pivot's share of the shift cancels the growth on the lower-left side, so
    // offsetMin is unchanged.
    anchoredPosition_ += shift * pivot_;
    Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    Vector2 delta = sizeDelta();
    // The anchors already supply part of the size: for 150 in a parent 200 wide with an anchor
    // span of 0.5, the delta is 150 - 100 = 50.
    delta[i] = size - ParentRectLocal().size()[i] * (anchorMax_[i] - anchorMin_[i]);
    setSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    Synced();
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    BeforeChange();
    anchorMin_[i] = anchorMax_[i] = fromEnd ? 1.0f : 0.0f;
    sizeDelta_[i] = size;
    // Offsets are measured to the pivot, and inward is negative from the top or right edge. Right
    // edge, inset 10, size 40, pivot 0.25: -10 - 30 = -40, so the rect covers -50 to -10 from that
    // edge.
    anchoredPosition_[i] = fromEnd ? -inset - size * (1.0f - pivot_[i]) : inset + size * pivot_[i];
    Apply();
}

// ---- hooks -------------------------------------------------------------------------------

void RectTransform::Awake() {
    Synced();
}

void RectTransform::OnEnable() {
    NotifyParentLayout();
}

void RectTransform::OnDisable() {
    NotifyParentLayout();
}

void RectTransform::OnTransformChanged() {
    // Skips the echo of Apply's own write. While a view is pending, Sync settles the position
    // later.
    if (applying_ || pending_ != Pending::None) return;
    const Vector3 local = localPosition();
    if (local == lastLocal_) return;
    // The local position is already the wanted one, so only the anchored view is updated and Apply
    // is not needed.
    anchoredPosition_ = Vector2(local) - ReferencePoint();
    lastLocal_ = local;
}

void RectTransform::OnHierarchyChanged() {
    if (pending_ != Pending::None) {
        Synced();
        return;
    }
    const Transform* const before = lastParent_;
    if (parent() == before) {
        // Only the sibling order moved: drawing order, hit-testing order and layout follow it.
        NotifyParentChildren();
        return;
    }
    lastParent_ = parent();
    // Under a new parent the local position is kept and the anchored position derived from it.
    // Apply then handles a rect that changed because stretched anchors now measure a different
    // parent.
    anchoredPosition_ = Vector2(localPosition()) - ReferencePoint();
    lastLocal_ = localPosition();
    Apply();
    ForEachLiveUIBehaviour(gameObject(), [](UIBehaviour& b) {
        World::Guard(&b, "OnTransformParentChanged", [&b] { b.OnTransformParentChanged(); });
    });
    NotifyParentChildren();
}

// ---- screen conversions ------------------------------------------------------------------

namespace RectTransformUtility {

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                        Vector3& worldPoint) {
    // The screen ray of a point runs along z; meet it with the rect's plane.
    const Vector3 origin = rect.position();
    const Vector3 normal = rect.rotation() * Vec3::back;
    // An edge-on plane would make the division below blow up; worldPoint is left untouched on
    // failure.
    if (std::fabs(normal.z) < 1e-6f) return false;
    // Solves normal · (point - origin) = 0 for z. With normal (0.6, 0, -0.8) and a point 40 to the
    // right of the origin, z is origin.z + 30.
    const float z =
        origin.z - (normal.x * (screenPoint.x - origin.x) + normal.y * (screenPoint.y - origin.y)) / normal.z;
    worldPoint = Vector3(screenPoint.x, screenPoint.y, z);
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                        Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, world)) return false;
    localPoint = Vector2(rect.InverseTransformPoint(world));
    return true;
}

bool ScreenPointToAnchoredPosition(const RectTransform& rect, const Vector2& screenPoint,
                                   Vector2& anchoredPosition) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, world)) return false;
    const Transform* parent = rect.parent();
    // The parent may have a plain transform, so its own space is used; without a parent, world
    // space is the local space.
    const Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    anchoredPosition = rect.AnchoredPositionForLocalPoint(Vector2(local));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint,
                                  const Vector4& padding) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    const Rect r = rect.rect();
    // A rect from -50 to 50 with left padding 10 and right padding 20 becomes -40 to 30: the width
    // loses both sides, the start only the left.
    const Rect inner(r.x + padding.x, r.y + padding.y, r.width - padding.x - padding.z,
                     r.height - padding.y - padding.w);
    return inner.Contains(local);
}

}  // namespace RectTransformUtility

// ---- UIBehaviour -------------------------------------------------------------------------

RectTransform& EnsureRectTransform(GameObject& object) {
    if (auto* r = dynamic_cast<RectTransform*>(&object.transform())) return *r;
    // The new transform starts as Pending::FromLocal, so its anchored position is derived from its
    // local position when first needed.
    return object.ReplaceTransform<RectTransform>();
}

// May replace the object's transform although it is const, so callers get a RectTransform even
// before Awake has run.
RectTransform& UIBehaviour::rectTransform() const {
    return EnsureRectTransform(gameObject());
}

void UIBehaviour::Awake() {
    EnsureRectTransform(gameObject());
}

ENGINE_REGISTER(RectTransform) {}

}  // namespace engine
