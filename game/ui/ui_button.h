#pragma once
// An on-screen button reported to the input manager as held while a finger is on it.
#include <string>

#include "engine/input/key_code.h"
#include "engine/scene/component.h"

namespace game {

class UIButton : public engine::Behaviour {
  public:
    engine::KeyCode key = engine::KeyCode::None;
    std::string btnName;  // empty: the key's name
    bool pressed = false;

    void Down();
    void Up();

    void Start() override;
    // A button hidden or destroyed while held is released.
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("key", key);
        v("btnName", btnName);
        v("pressed", pressed);
    }

  private:
    void Report(bool held);
    // A nameless button also answers the key-code reads, which look up "Key" + the key's name.
    std::string keyName_;
};

}  // namespace game
