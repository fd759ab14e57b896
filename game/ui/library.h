#pragma once
// Names the figure the shop's camera frames: each level carries one, naming its player's mover.
#include "game/core/singleton.h"
#include "game/world/character/character_mover.h"

namespace game {

class Library : public Singleton<Library> {
  public:
    engine::Ref<CharacterMover> character;  // may be empty: the shop then leaves its camera alone

    template <class V>
    void Fields(V& v) {
        v("character", character);
    }
};

}  // namespace game
