#pragma once
// Movers drive a figure; the figure's Character measures what they did.
#include "engine/scene/component.h"
#include "engine/ui/joystick.h"
#include "game/world/character.h"

namespace game {

class CharacterMover : public engine::Behaviour {
public:
    // The figure this mover drives: the ICharacter on its own object.
    virtual ICharacter* GetCharacter() const;
};

// The player's mover in the mission mode: walks by the on-screen stick.
class JoystickMover : public CharacterMover {
public:
    engine::Ref<engine::Joystick> joystick;

    template <class V>
    void Fields(V& v) {
        v("joystick", joystick);
    }
};

}  // namespace game
