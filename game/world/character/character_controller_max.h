#pragma once
// The run mode's racer controller. Only its type is known to the mission mode, whose movers tell
// racers apart from the other colliders they run into.
#include "engine/scene/component.h"

namespace game {

class CharacterControllerMax : public engine::Behaviour {};

}  // namespace game
