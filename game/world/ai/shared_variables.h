#pragma once
// The kinds of behaviour-tree variables that hold the game's figures and things, and the task
// fields bound to them. The path and spline kinds are the engine's.
#include "engine/behaviour/shared_variable.h"
#include "engine/scene/ref.h"

namespace game {

class Character;
class CharacterAI;
class FieldOfViewVisualization;
class HoldableObject;
class Shooter;

using SharedCharacter = engine::Shared<engine::Ref<Character>>;
using SharedCharacterAI = engine::Shared<engine::Ref<CharacterAI>>;
using SharedFieldOfViewVisualization = engine::Shared<engine::Ref<FieldOfViewVisualization>>;
using SharedHoldableObject = engine::Shared<engine::Ref<HoldableObject>>;
using SharedShooter = engine::Shared<engine::Ref<Shooter>>;

}  // namespace game
