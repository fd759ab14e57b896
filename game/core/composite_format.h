#pragma once
// Composite formatting of string arguments: "{0}" takes argument 0, "{1,5}" pads argument 1 to
// five characters, counted as UTF-8 code points (right-aligned; "{1,-5}" left-aligned), ":suffix"
// is accepted and has no effect on string arguments, "{{" and "}}" stand for single braces. A
// placeholder without an argument or an unbalanced brace throws std::invalid_argument.
#include <span>
#include <string>
#include <string_view>

namespace game {

std::string CompositeFormat(std::string_view format, std::span<const std::string> arguments);

}  // namespace game
