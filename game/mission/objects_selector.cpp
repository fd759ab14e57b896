#include "game/mission/objects_selector.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace game {

void ObjectsSelector::Awake() {
    seeHoldable_ = seeHoldableObject;
    if (!seeHoldable_)
        engine::Log::Warning("the objects selector has no target source; it highlights nothing", this);
}

void ObjectsSelector::Update() {
    // A source destroyed since reads as no target: the highlight goes off once.
    IHoldableTargetSource* source = seeHoldable_.get();
    SetNowSeeHoldable(source ? source->GetTarget() : nullptr);
}

void ObjectsSelector::SetNowSeeHoldable(HoldableObject* object) {
    if (nowSeeHoldable_.get() == object) return;
    // Switched off whatever useEmission says, so that a glow set before a settings change goes too.
    if (HoldableObject* old = nowSeeHoldable_.get()) {
        DoWithMaterials(old->Renderers(), [](engine::Material& m) {
            m.DisableKeyword(kEmissionKeyword);
            m.SetColor(kEmissionColor, engine::Color::black);
        });
        old->SetOutlineActive(false);
    }
    nowSeeHoldable_ = object;
    if (!object) return;
    if (useEmission)
        DoWithMaterials(object->Renderers(), [this](engine::Material& m) {
            m.EnableKeyword(kEmissionKeyword);
            m.SetColor(kEmissionColor, emissionColor);
        });
    if (useOutline) object->SetOutlineActive(true, outlineColor);
}

ENGINE_REGISTER(ObjectsSelector) {}

}  // namespace game
