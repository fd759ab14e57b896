#pragma once
// A placeholder advert panel: shows itself, optionally counting down, and reports on close
// whether the countdown ran out. For buttons and events bound in the scene.
#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"

namespace game {

class DummyAd : public engine::Behaviour {
  public:
    using OnClose = engine::Event<bool>;

    float remaining = 0;
    engine::Ref<engine::Text> lblTimer;
    OnClose onClose;

    void Show(float seconds);
    void Close();

    template <class V>
    void Fields(V& v) {
        v("lblTimer", lblTimer);
        v("onClose", onClose);
    }

  private:
    engine::Routine CountdownRoutine();
};

}  // namespace game
