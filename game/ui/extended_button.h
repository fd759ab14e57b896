#pragma once
// A button that tints every graphic below it, not only its target graphic, and that can be
// frozen in its disabled look (SetTurnedOffColor) until SetNormalColor lets it follow its state.
#include <vector>

#include "engine/ui/selectable.h"

namespace game {

class ExtendedButton : public engine::Button {
  public:
    std::vector<engine::Ref<engine::Graphic>> allGraphic;
    bool transitionsEnabled = true;

    // Collects the maskable graphics of the object and its children, the target graphic left to
    // the base. Graphics added later are tinted only after it runs again.
    void OverrideGraphic();
    void DoGraphicTransition(const engine::Color& color, bool instant);
    void SetTurnedOffColor();
    void SetNormalColor();

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        engine::Button::Fields(v);
        v("allGraphic", allGraphic);
        v("transitionsEnabled", transitionsEnabled);
    }

  protected:
    void DoStateTransition(SelectionState state, bool instant) override;
};

}  // namespace game
