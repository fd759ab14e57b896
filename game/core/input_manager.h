#pragma once
// A registry of named virtual axes and buttons. On-screen controls write into it; gameplay reads
// from it by name, so a figure can be driven by any mix of touch controls. Axis writes show at
// once and stay until the next accepted write. Button reports collect during the frame and are
// applied in the late step: a report reaches readers one frame late, a press or release shows for
// exactly one frame, and a button nobody reports keeps its state. A press and a release reported
// in one frame count as a press.
#include <map>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class InputManager : public engine::Behaviour {
  public:
    // Parallel lists (same index); padded with 0 / false wherever they fall short of the names.
    std::vector<std::string> axes;
    std::vector<float> values;
    std::vector<std::string> buttons;
    std::vector<bool> buttonsStates;
    std::vector<bool> buttonsDown;
    std::vector<bool> buttonsUp;
    std::vector<std::string> disabledAxes;
    bool disabled = false;  // every write is ignored
    std::map<std::string, bool> pendingButtons;

    // The stored instance, else the first in the loaded scenes, else a new object
    // "InputManager" made for it. Never fails.
    static InputManager& Instance();

    void AddAxis(const std::string& name);
    void AddButton(const std::string& name);
    // -1 for a name that is not an axis.
    int GetAxisId(const std::string& name);

    void SetAxis(const std::string& name, float value);
    // A disabled axis ignores writes and keeps its value.
    void SetAxisState(const std::string& name, bool enabled);
    void SetButton(const std::string& name, bool pressed);

    // Unknown names and ids read 0 / false.
    float GetAxis(const std::string& name);
    float GetAxis(int id);
    bool GetButton(const std::string& name);
    bool GetButtonDown(const std::string& name);
    bool GetButtonUp(const std::string& name);
    // The button named "Key" + the key's name ("KeySpace").
    bool GetButton(engine::KeyCode key);
    bool GetButtonDown(engine::KeyCode key);
    bool GetButtonUp(engine::KeyCode key);

    // A second manager loses this component (never its object).
    void Awake() override;
    void Start() override;
    // Applies the frame's button reports.
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("axes", axes);
        v("values", values);
        v("buttons", buttons);
        v("disabledAxes", disabledAxes);
        v("disabled", disabled);
    }

  private:
    void Pad();
    int ButtonId(const std::string& name) const;
    // One of the three flag lists, read for a button.
    bool ButtonFlag(const std::vector<bool>& flags, const std::string& name);
    static std::string KeyButtonName(engine::KeyCode key);

    static inline engine::Ref<InputManager> instance_;
};

// A control's handle on one axis: registers the name on construction and writes through it.
class VirtualAxis {
  public:
    explicit VirtualAxis(std::string name);
    const std::string& name() const { return name_; }
    void SetValue(float value);

  private:
    std::string name_;
};

}  // namespace game
