#pragma once
// Rules for the axis controls and the figures' direction marker, over all the root objects of one
// scene or template: an axis may have one writer in all of them together.
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {

std::vector<std::string> CheckControlRules(const std::vector<const engine::GameObject*>& roots);
// The control templates under Resources/UI/Controls, each on its own.
inline constexpr const char* kControlTemplates[] = {"UI/Controls/ArrowButtons", "UI/Controls/KeyAxes",
                                                    "UI/Controls/AxisSlider"};
std::vector<ContentProblem> CheckControlTemplates(int* templatesChecked = nullptr);

}  // namespace stash
