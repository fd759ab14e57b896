#pragma once
// The tutorial level's arrows: one over the object to pick up, shown until the player first holds
// something; the other over the slot to install into, shown while the player carries an object
// and hidden at any install, whoever made it.
#include "engine/data/event.h"
#include "engine/scene/game_object.h"
#include "game/core/event_manager.h"
#include "game/world/holding/holder.h"

namespace game {

class GamePlayTutorial : public engine::Behaviour {
  public:
    engine::Ref<engine::GameObject> arrowFrom;
    engine::Ref<engine::GameObject> arrowTo;
    engine::Event<> onGetObject;      // the player picked an object up
    engine::Event<> onInstallObject;  // an object was installed

    void OnGetObject(HolderObjectPair pair);
    void OnInstallObject(HoldableObject* object);

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("arrowFrom", arrowFrom);
        v("arrowTo", arrowTo);
        v("onGetObject", onGetObject);
        v("onInstallObject", onInstallObject);
    }

  private:
    void Show(const engine::Ref<engine::GameObject>& arrow, bool shown, const char* field);

    Unsubscribe unsubscribeAll_;
};

}  // namespace game
