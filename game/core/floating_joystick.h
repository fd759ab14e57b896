#pragma once
#include <optional>
#include <string>

#include "engine/ui/joystick.h"
#include "game/core/input_manager.h"

namespace game {

// The on-screen stick: it writes its input to the axes named here, and its background comes to
// where the finger lands and goes back home on release and when the stick is disabled.
class FloatingJoystick : public engine::Joystick {
  public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    template <class V>
    void Fields(V& v) {
        engine::Joystick::Fields(v);
        v("horizontalAxisName", horizontalAxisName);
        v("verticalAxisName", verticalAxisName);
    }

  private:
    void GoHome();

    std::optional<VirtualAxis> horizontalAxis_;
    std::optional<VirtualAxis> verticalAxis_;
    std::optional<engine::Vector2> home_;
};

}  // namespace game
