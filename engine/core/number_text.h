#pragma once
// Numbers read from text the same way on every machine, whatever the locale: blanks around the
// number, an optional sign, digits, and for floats a '.' point and an optional exponent. Anything
// else, or a value out of range, gives nullopt.
#include <optional>
#include <string_view>

namespace engine {

std::optional<int> ParseInt32(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// True when `value` is finite and within a float's range, so narrowing it keeps it finite.
bool FitsFloat(double value);

// Blanks (space, tab, carriage return, line feed) removed from both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace engine
