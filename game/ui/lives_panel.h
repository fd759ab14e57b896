#pragma once
// The row of life markers of the mission mode: one per possible life, lit for the lives left.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/core/simple_panels.h"

namespace game {

class LivesPanel : public engine::Behaviour {
  public:
    engine::Ref<LivePanel> livePanelTemplate;
    std::vector<engine::Ref<LivePanel>> markers;

    // Lights the first `count` markers and darkens the rest.
    void UpdateLives(int count);

    // The markers are built once, from the controller's maximum as it stands now.
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("livePanelTemplate", livePanelTemplate);
    }
};

}  // namespace game
