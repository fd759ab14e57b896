#pragma once
// Module game/world/ai: guards (the AI character, its field of view, shooting); builds on
// game/world/character, game/world/holding and the engine's behaviour trees.
//
// A figure driven by a behaviour tree: guards that patrol, chase, strike and carry objects back.
// The tree's tasks read and drive this component; a navigation agent on the same object moves the
// figure. It keeps the characters its view cone sees, plays the blow at the tree's "Victim" and
// lands it at the blow clip's "Hit" event or when the blow state is left, and tints the cone
// while chasing or striking.
//
// A blow under way forbids the holder's IsCanSwing until it ends: at its first landing signal, when
// the figure is switched off, or (with a warning) when no signal came within kSignalTimeout.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/behaviour/behaviour_tree.h"
#include "engine/math/color.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/renderer.h"
#include "game/core/event_listeners.h"
#include "game/world/ai/field_of_view_visualization.h"
#include "game/world/character/character.h"
#include "game/world/holding/holder.h"

namespace game {

class CharacterAI : public engine::Behaviour {
  public:
    static constexpr float kSignalTimeout = 2;  // seconds a blow waits for its landing signal
    static constexpr const char* kVictim = "Victim";

    float rotationSpeed = 360;
    float hitSpeed = 2;
    float hitDistance = 2;  // ground-plane reach of the blow
    float patrolSpeed = 5;
    bool holdSpeedEqualMoveSpeed = true;
    float holdSpeed = 5;
    engine::Ref<AnimationEventReceiver> eventReceiver;
    engine::Ref<FieldOfViewVisualization> fieldOfViewVisualization;
    engine::Color colorSeePlayer{1, 0, 0, 0.5f};
    engine::Color colorNotSeePlayer{1, 1, 1, 0.5f};
    engine::Ref<engine::BehaviourTree> behaviourTree;
    std::shared_ptr<engine::AudioClip> hitSound;

    // Looked up at creation on the same object.
    engine::NavAgent* GetAgent() const { return agent_.get(); }
    Character* GetCharacter() const { return character_.get(); }
    Holder* GetHolder() const;
    // The characters in view now, without destroyed ones as of the last change.
    const std::vector<engine::Ref<Character>>& SeeCharactersList() const { return seeCharacters_; }
    bool IsHitting() const { return isHitting_; }
    Character* HitVictim() const { return hitVictim_.get(); }
    float HoldSpeed() const;
    bool HoldSpeedNotEqualMoveSpeed() const { return !holdSpeedEqualMoveSpeed; }
    // Chasing (a ChaseVictim task active) or striking.
    bool ShowsChasing() const;

    // Starts a blow at the tree's "Victim"; nothing while one is under way or without a victim.
    void Hit();
    // The blow's landing signal: ends the blow, and lands it when the victim is within reach.
    void HitInvoke();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("rotationSpeed", rotationSpeed);
        v("hitSpeed", hitSpeed);
        v("hitDistance", hitDistance);
        v("patrolSpeed", patrolSpeed);
        v("holdSpeedEqualMoveSpeed", holdSpeedEqualMoveSpeed);
        v("holdSpeed", holdSpeed);
        v("eventReceiver", eventReceiver);
        v("fieldOfViewVisualization", fieldOfViewVisualization);
        v("colorSeePlayer", colorSeePlayer);
        v("colorNotSeePlayer", colorNotSeePlayer);
        v("behaviourTree", behaviourTree);
        v("hitSound", hitSound);
    }

  private:
    void OnAddTarget(engine::Transform* target);
    void OnRemoveTarget(engine::Transform* target);
    void DropDestroyedSeen();
    // Hooks HitInvoke to the animator's StateBehaviourEvent; again when the animator rebuilt it.
    void ConnectStateExit(bool reportMissing);
    // Ends the blow under way without landing it.
    void EndBlow();
    void Turn();

    engine::Ref<engine::NavAgent> agent_;
    engine::Ref<Character> character_;
    engine::Ref<engine::Renderer> viewRenderer_;
    engine::Ref<StateBehaviourEvent> stateExit_;
    std::vector<engine::Ref<Character>> seeCharacters_;
    bool isHitting_ = false;
    engine::Ref<Character> hitVictim_;
    float hitStartedAt_ = 0;
};

}  // namespace game
