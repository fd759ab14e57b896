#pragma once
// Module game/world/ai: guards (the AI character, its field of view, shooting); builds on
// game/world/character, game/world/holding and the engine's behaviour trees.
//
// A figure driven by a behaviour tree: guards that patrol, chase, strike and carry objects back.
#include "engine/behaviour/behaviour_tree.h"
#include "game/world/ai/field_of_view.h"
#include "game/world/character/character.h"
#include "game/world/holding/holder.h"

namespace game {

class CharacterAI : public engine::Behaviour {
  public:
    engine::Ref<Character> character;
    engine::Ref<engine::BehaviourTree> behaviourTree;
    engine::Ref<FieldOfView> fieldOfView;

    Character* GetCharacter() const { return character.get(); }
    Holder* GetHolder() const;

    template <class V>
    void Fields(V& v) {
        v("character", character);
        v("behaviourTree", behaviourTree);
        v("fieldOfView", fieldOfView);
    }
};

}  // namespace game
