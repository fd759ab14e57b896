#pragma once
// The figures' animation controller in its smallest form, built in code.
#include <memory>
#include <optional>

#include "engine/anim/animator.h"

namespace game {

// A state playing the clip of its own name.
inline engine::AnimatorState StateOf(const char* clip) {
    engine::AnimatorState state;
    state.name = state.clip = clip;
    return state;
}

// The figures' controller: "FallFlat" (when given a length) entered on "Fall" from any state.
inline std::shared_ptr<engine::AnimatorController> FigureController(std::optional<float> fallFlat) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->parameters.resize(3);
    c->parameters[0].name = "Move";
    c->parameters[0].type = engine::AnimatorControllerParameterType::Bool;
    c->parameters[1].name = "MoveSpeed";
    c->parameters[2].name = "Fall";
    c->parameters[2].type = engine::AnimatorControllerParameterType::Trigger;
    c->clips = {{"Idle", 1.0f, true, {}, {}}};
    engine::AnimatorControllerLayer layer;
    layer.states.push_back(StateOf("Idle"));
    if (fallFlat) {
        c->clips.push_back({"FallFlat", *fallFlat, false, {}, {}});
        layer.states.push_back(StateOf("FallFlat"));
        engine::AnimatorStateTransition fall;
        fall.to = "FallFlat";
        fall.conditions = {{"Fall", engine::AnimatorConditionMode::If, 0}};
        layer.anyStateTransitions.push_back(fall);
    }
    c->layers = {layer};
    c->Validate();
    return c;
}

}  // namespace game
