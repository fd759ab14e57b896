/*
 * Declares the easing curves that tweens can choose by value and the one function that evaluates
 * them. Callers pass an enumerator and a progress to EaseValue, which keeps no state, so the same
 * arguments give the same result.
 */
#pragma once
// Easing functions: progress in, eased progress out, both 0 at 0 and 1 at 1. Back and elastic
// eases overshoot the range between.
#include "engine/data/fields.h"

namespace engine {

// In curves start slowly, Out curves end slowly, and InOut curves do both around the middle. A new
// enumerator also needs a case in EaseValue, which otherwise treats it as linear, and an entry in
// the name table below.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce
};

// Pairs each enumerator with its text name, spelled the same as the enumerator.
ENGINE_ENUM_NAMES(Ease, {Ease::Linear, "Linear"}, {Ease::InSine, "InSine"}, {Ease::OutSine, "OutSine"},
                  {Ease::InOutSine, "InOutSine"}, {Ease::InQuad, "InQuad"}, {Ease::OutQuad, "OutQuad"},
                  {Ease::InOutQuad, "InOutQuad"}, {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"},
                  {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"}, {Ease::OutQuart, "OutQuart"},
                  {Ease::InOutQuart, "InOutQuart"}, {Ease::InQuint, "InQuint"}, {Ease::OutQuint, "OutQuint"},
                  {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"}, {Ease::OutExpo, "OutExpo"},
                  {Ease::InOutExpo, "InOutExpo"}, {Ease::InCirc, "InCirc"}, {Ease::OutCirc, "OutCirc"},
                  {Ease::InOutCirc, "InOutCirc"}, {Ease::InElastic, "InElastic"},
                  {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
                  {Ease::InBack, "InBack"}, {Ease::OutBack, "OutBack"}, {Ease::InOutBack, "InOutBack"},
                  {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
                  {Ease::InOutBounce, "InOutBounce"})

// `t` is clamped to 0..1 first.
float EaseValue(Ease ease, float t);

}  // namespace engine
