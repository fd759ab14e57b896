#pragma once
// A figure that shoots. Guards with one never carry objects back.
#include "engine/scene/component.h"

namespace game {

class Shooter : public engine::Behaviour {};

}  // namespace game
