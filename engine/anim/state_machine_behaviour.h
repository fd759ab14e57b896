#pragma once
// State behaviours: game code derives from StateMachineBehaviour and lists the type on a state of
// a controller document ("behaviours": [{"type": "MyBehaviour", ...fields}]). Every animator
// that uses the controller builds its own instances, so two figures sharing one controller never
// share behaviour state; Animator::GetBehaviour<T>() returns the animator's own.
//
// The hooks run inside the animation step; an exception is logged and the animator goes on.
#include "engine/scene/object.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour : public Object {
  public:
    // The state was entered (at the start of the transition into it).
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // Once per animation step while the state is current or being blended into.
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // The state was left (at the end of the transition out of it).
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
};

}  // namespace engine
