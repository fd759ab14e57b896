#pragma once
// A marker or passage that shows itself while every watched slot is filled and no watched
// carriable has been picked up since it was last returned. Each empty slot and each picked-up
// carriable forbids IsShow once; the object is shown and hidden only on IsShow's transitions.
//
// It listens from Awake, so it must be authored shown (the slots' Init hides it again); one that
// starts hidden would wake only when first shown and miss those forbids.
#include <memory>
#include <vector>

#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "game/world/character/forbidder.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_object_type.h"

namespace game {

class Activator : public engine::Behaviour {
  public:
    std::vector<engine::Ref<HoldableObject>> activationObjects;
    std::shared_ptr<HoldableObjectType> findType;  // for GetClothestByType
    int clothestCount = 2;

    Forbidder& IsShow() { return isShow_; }

    void Awake() override;

    // Editor operations, run by tools on a document, never by the game.
    // Every holdable under the parent node, the parent itself included. Throws std::runtime_error
    // naming the activator when it has no parent (the list is left as it was).
    void GetActivationObjectsFromParent();
    // The clothestCount holdables of findType horizontally nearest to the activator, among every
    // holdable of its document (the tree its root heads), ties in document order. Fewer found
    // leave the list as it was.
    void GetClothestByType();

    template <class V>
    void Fields(V& v) {
        v("activationObjects", activationObjects);
        v("findType", findType);
        v("clothestCount", clothestCount);
    }

  private:
    struct Watched {
        engine::Ref<HoldableObject> object;
        engine::Event<>::ListenerId holdListener = 0;  // 0 while not listening
    };
    void ListenToHold(size_t index);

    Forbidder isShow_;
    std::vector<Watched> watched_;
};

}  // namespace game
