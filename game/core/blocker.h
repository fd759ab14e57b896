#pragma once
// Input blockers: interface elements that tell the touch controls a finger belongs to them, so a
// press on a button does not also steer.
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_behaviour.h"

namespace game {

class IBlocker {
  public:
    virtual ~IBlocker() = default;
    virtual bool blocked() const = 0;
};

// Blocked from a press on its element until the end of the frame in which the finger lifts (or
// as soon as no finger is down, or the component is disabled).
class UIBlocker : public engine::UIBehaviour,
                  public IBlocker,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler {
  public:
    bool blocked() const override { return blocked_; }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Fields(V&) {}

  private:
    engine::Routine AfterEachFrame();

    bool blocked_ = false;
    bool releasePending_ = false;
    engine::RoutineHandle endOfFrame_;
};

}  // namespace game
