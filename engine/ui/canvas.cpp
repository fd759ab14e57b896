/*
 * Fits root canvases to the screen, combines group settings up the hierarchy and runs the
 * interface's per-frame work. Canvases join the update system's list when enabled and leave it
 * when disabled, while layout roots and fading graphics are queued there on request. Each update
 * fits the canvases first, then has the layout groups check their children, and rebuilds queued
 * layouts last, so that work queued by the earlier steps is settled in the same call. The lists
 * hold Ref handles that are tested before use, so dead objects drop out.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine {

namespace {

// Calls f on every active group from the object up, nearest first, until f returns false or a
// group ignores its parents.
template <class F>
void WalkGroups(const GameObject& object, F&& f) {
    // The walk starts at the object itself, so a group on it counts too. A disabled group is
    // passed over entirely, including its wish to ignore parents.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->IsActiveAndEnabled()) continue;
            // f runs before the ignore flag is read, so a group that ignores its parents still
            // contributes its own value.
            if (!f(*group) || group->ignoreParentGroups()) return;
        }
    }
}

// Counts the ancestors: 0 for a root, 2 for a grandchild. UpdateCanvases sorts by it to put
// ancestors ahead of their descendants.
int DepthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

// ---- Canvas ------------------------------------------------------------------------------

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (LiveComponent<Canvas>(t->gameObject())) return false;
    return true;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    // The result is overwritten on the way up, so the topmost live canvas wins; with none above,
    // this canvas is its own root.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = LiveComponent<Canvas>(t->gameObject())) root = c;
    return *root;
}

int Canvas::renderOrder() const {
    if (overrideSorting) return sortingOrder;
    // The nearest canvas above repeats the same test, so the value comes from the first overriding
    // canvas or from the root. A plain nested canvas with order 9 under a root with order 5 yields
    // 5.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = LiveComponent<Canvas>(t->gameObject())) return c->renderOrder();
    return sortingOrder;
}

void Canvas::OnEnable() {
    World& world = World::Current();
    world.Get<CanvasUpdateSystem>().Register(*this);
    world.Get<EventSystem>();
    FitToScreen();
}

void Canvas::OnDisable() {
    // TryCurrent may give null, and then there is no list to leave.
    if (World* world = World::TryCurrent()) world->Get<CanvasUpdateSystem>().Unregister(*this);
}

void Canvas::FitToScreen() {
    if (!IsActiveAndEnabled() || !IsRootCanvas()) return;
    // A live scaler overwrites scaleFactor on every fit, so a value set by hand lasts only without
    // one.
    if (auto* scaler = LiveComponent<CanvasScaler>(gameObject())) scaleFactor = scaler->ComputeScaleFactor();
    // Zero or a negative factor falls back to 1, because s divides the screen size below.
    const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
    const Vector2 screen{float(Screen::width()), float(Screen::height())};
    RectTransform& r = rectTransform();
    // Scale, rotation and position are compared first, so a canvas that already fits does not have
    // them written again each frame.
    if (r.localScale() != Vector3(s)) r.setLocalScale(Vector3(s));
    if (r.rotation() != Quaternion(1, 0, 0, 0)) r.setRotation(Quaternion(1, 0, 0, 0));
    r.setAnchorMin(Vector2(0.0f));
    r.setAnchorMax(Vector2(0.0f));
    r.setPivot(Vector2(0.5f));
    // Both anchors sit at one point, so sizeDelta is the whole size in canvas units: a 1600x1200
    // screen at scale 2 gives 800x600, which the scale brings back to 1600x1200 pixels.
    r.setSizeDelta(screen / s);
    const Vector3 centre(screen * 0.5f, 0.0f);
    if (r.position() != centre) r.setPosition(centre);
}

void Canvas::ForceUpdateCanvases() {
    if (World* world = World::TryCurrent()) world->Get<CanvasUpdateSystem>().UpdateCanvases();
}

// ---- CanvasScaler ------------------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    const Vector2 screen{float(Screen::width()), float(Screen::height())};
    // A reference side of zero or less becomes 1, which keeps the division below finite.
    const Vector2 reference(referenceResolution.x > 0 ? referenceResolution.x : 1.0f,
                            referenceResolution.y > 0 ? referenceResolution.y : 1.0f);
    // A 1600x600 screen with an 800x600 reference gives (2, 1): Expand returns 1, Shrink returns
    // 2, and a match of 0.5 returns 2^0.5, about 1.41.
    const Vector2 ratio = screen / reference;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight:
            // Blending the logarithms keeps the result symmetric: halfway between a 2x and a
            // 0.5x ratio is 1x.
            return std::exp2(
                LerpUnclamped(std::log2(ratio.x), std::log2(ratio.y), Clamp01(matchWidthOrHeight)));
        // The smaller ratio leaves the canvas at least as large as the reference on both axes, in
        // canvas units.
        case ScreenMatchMode::Expand:
            return std::min(ratio.x, ratio.y);
        // The larger ratio leaves the canvas no larger than the reference on either axis.
        case ScreenMatchMode::Shrink:
            return std::max(ratio.x, ratio.y);
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    if (auto* canvas = LiveComponent<Canvas>(gameObject())) canvas->FitToScreen();
}

void CanvasScaler::OnEnable() {
    Handle();
}

void CanvasScaler::OnDisable() {
    if (auto* canvas = LiveComponent<Canvas>(gameObject())) {
        // The reset has to come before the fit, which reads scaleFactor.
        canvas->scaleFactor = 1.0f;
        canvas->FitToScreen();
    }
}

// ---- CanvasGroup -------------------------------------------------------------------------

float CanvasGroup::CombinedAlpha(const GameObject& object) {
    float alpha = 1.0f;
    // The callback returns true throughout, so only a group that ignores its parents ends the walk
    // early. Two nested groups at 0.5 give 0.25.
    WalkGroups(object, [&](CanvasGroup& g) {
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allowed = true;
    // The assigned value is also the return value, so the first group that refuses ends the walk
    // and its false stands.
    WalkGroups(object, [&](CanvasGroup& g) { return allowed = g.interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allowed = true;
    WalkGroups(object, [&](CanvasGroup& g) { return allowed = g.blocksRaycasts(); });
    return allowed;
}

void CanvasGroup::setInteractable(bool value) {
    // An unchanged value returns early, which spares the subtree a needless notification.
    if (interactable_ == value) return;
    interactable_ = value;
    Notify();
}

void CanvasGroup::setBlocksRaycasts(bool value) {
    if (blocksRaycasts_ == value) return;
    blocksRaycasts_ = value;
    Notify();
}

void CanvasGroup::setIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ == value) return;
    ignoreParentGroups_ = value;
    Notify();
}

void CanvasGroup::Notify() {
    for (UIBehaviour* b : gameObject().GetComponentsInChildren<UIBehaviour>()) {
        // Tested right before each call, so a behaviour that an earlier handler disabled is
        // skipped.
        if (!b->IsActiveAndEnabled()) continue;
        World::Guard(b, "OnCanvasGroupChanged", [b] { b->OnCanvasGroupChanged(); });
    }
}

// ---- the frame work ----------------------------------------------------------------------

void CanvasUpdateSystem::Register(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end())
        canvases_.emplace_back(canvas);
}

void CanvasUpdateSystem::Unregister(Canvas& canvas) {
    // Dead handles are swept out along with the canvas that is leaving.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

void CanvasUpdateSystem::RegisterGroup(LayoutGroup& group) {
    if (std::find(groups_.begin(), groups_.end(), Ref<LayoutGroup>(group)) == groups_.end())
        groups_.emplace_back(group);
}

void CanvasUpdateSystem::UnregisterGroup(LayoutGroup& group) {
    std::erase_if(groups_, [&](const Ref<LayoutGroup>& g) { return !g || g.get() == &group; });
}

std::vector<Canvas*> CanvasUpdateSystem::canvases() const {
    std::vector<Canvas*> out;
    // Builds a separate list, so a canvas that registers while a caller loops over the result does
    // not disturb that loop.
    for (const auto& c : canvases_)
        if (c && c->IsActiveAndEnabled()) out.push_back(c.get());
    return out;
}

void CanvasUpdateSystem::QueueLayout(RectTransform& root) {
    // A root already waiting is not added again, so repeated requests cost one rebuild.
    if (std::find(layoutQueue_.begin(), layoutQueue_.end(), Ref<RectTransform>(root)) == layoutQueue_.end())
        layoutQueue_.emplace_back(root);
}

void CanvasUpdateSystem::StartFade(Graphic& graphic) {
    if (std::find(fading_.begin(), fading_.end(), Ref<Graphic>(graphic)) == fading_.end())
        fading_.emplace_back(graphic);
}

void CanvasUpdateSystem::Animate() {
    const float dt = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // Indexing with a fresh size check keeps the loop valid if a fade step starts another fade and
    // the vector grows.
    for (size_t i = 0; i < fading_.size(); ++i)
        if (Graphic* g = fading_[i].get()) g->StepFade(dt, unscaled);
    // Runs after the steps, so a fade that finished in this frame leaves the list at once.
    std::erase_if(fading_, [](const Ref<Graphic>& g) { return !g || !g->IsFading(); });
}

void CanvasUpdateSystem::PostLateUpdate() {
    UpdateCanvases();
}

void CanvasUpdateSystem::UpdateCanvases() {
    for (Canvas* c : canvases())
        World::Guard(c, "fitting the canvas to the screen", [c] { c->FitToScreen(); });
    std::erase_if(groups_, [](const Ref<LayoutGroup>& g) { return !g; });
    for (size_t i = 0; i < groups_.size(); ++i)
        if (LayoutGroup* g = groups_[i].get(); g && g->IsActiveAndEnabled()) g->CheckChildren();
    // A rebuild marks nothing, so one pass settles what was queued before it; a second catches
    // what the fitting of the canvases queued meanwhile.
    for (int pass = 0; pass < 2 && !layoutQueue_.empty(); ++pass) {
        std::vector<RectTransform*> roots;
        // Dead or inactive roots are dropped rather than postponed, since the whole queue is
        // cleared next.
        for (const auto& r : layoutQueue_)
            if (r && r->gameObject().activeInHierarchy()) roots.push_back(r.get());
        // Cleared before the rebuilds, so a request made during them lands in the next pass, or
        // stays queued for the next update after the second.
        layoutQueue_.clear();
        std::sort(roots.begin(), roots.end(),
                  [](const RectTransform* a, const RectTransform* b) { return DepthOf(*a) < DepthOf(*b); });
        for (size_t i = 0; i < roots.size(); ++i) {
            RectTransform* root = roots[i];
            // The rebuild of an ancestor is taken to cover its descendants. After the sort an
            // ancestor can only stand earlier, so searching the entries before i is enough: with A
            // and its child B queued, only A is rebuilt.
            const bool covered = std::any_of(roots.begin(), roots.begin() + static_cast<long>(i),
                                             [&](RectTransform* above) { return root->IsChildOf(*above); });
            if (covered) continue;
            World::Guard(root, "layout", [root] { LayoutRebuilder::ForceRebuildLayoutImmediate(*root); });
        }
    }
}

ENGINE_REGISTER(Canvas) {}
ENGINE_REGISTER(CanvasScaler) {}
ENGINE_REGISTER(CanvasGroup) {
    // Bound to the setters rather than the fields, so alpha is clamped and flag changes notify the
    // subtree.
    type.Op("alpha", &CanvasGroup::setAlpha);
    type.Op("interactable", &CanvasGroup::setInteractable);
    type.Op("blocksRaycasts", &CanvasGroup::setBlocksRaycasts);
}

}  // namespace engine
