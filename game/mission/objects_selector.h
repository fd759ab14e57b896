#pragma once
// The highlight of what the player would act on next: once a frame it asks its source (the
// figure's Holder or its mission releaser) for the target, and when that changes it switches the
// old object's glow and outline off and the new one's on. Materials are changed on each
// renderer's own copies, never on the shared assets.
#include <vector>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_target_source.h"

namespace game {

class ObjectsSelector : public engine::Behaviour {
  public:
    static constexpr const char* kEmissionKeyword = "_EMISSION";
    static constexpr const char* kEmissionColor = "_EmissionColor";

    // Must implement IHoldableTargetSource; the loader rejects one that does not.
    engine::Ref<IHoldableTargetSource> seeHoldableObject;
    bool useOutline = true;
    engine::Color outlineColor = engine::Color::white;
    bool useEmission = true;
    engine::Color emissionColor = engine::Color::white;

    // The source as taken at Awake.
    IHoldableTargetSource* SeeHoldable() const { return seeHoldable_.get(); }
    HoldableObject* NowSeeHoldable() const { return nowSeeHoldable_.get(); }
    // Moves the highlight to `object` (nothing when it is the current one; empty takes it off).
    void SetNowSeeHoldable(HoldableObject* object);

    // Applies `operation` to every material of every renderer, in list order.
    template <class F>
    static void DoWithMaterials(const std::vector<engine::Ref<engine::Renderer>>& renderers, F&& operation) {
        for (const auto& ref : renderers)
            if (engine::Renderer* r = ref.get())
                for (const auto& material : r->materials())
                    if (material) operation(*material);
    }

    void Awake() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("seeHoldableObject", seeHoldableObject);
        v("useOutline", useOutline);
        v("outlineColor", outlineColor);
        v("useEmission", useEmission);
        v("emissionColor", emissionColor);
    }

  private:
    engine::Ref<IHoldableTargetSource> seeHoldable_;
    engine::Ref<HoldableObject> nowSeeHoldable_;
};

}  // namespace game
