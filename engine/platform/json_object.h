#pragma once
// Settings files of the platform layer are JSON objects; this reads one.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/json_text.h"

namespace engine {

// The text as a JSON object, or nullopt with `problem` set ("not JSON: not valid JSON at line 2,
// column 7"). The parser's own message is left out: it may quote the text, and settings files can
// hold keys.
inline std::optional<nlohmann::json> ParseJsonObject(const std::string& text, std::string& problem) {
    nlohmann::json json;
    try {
        json = ParseJsonText(text);
    } catch (const JsonTextError& e) {
        problem = "not JSON: " + e.summary();
        return std::nullopt;
    }
    if (!json.is_object()) {
        problem = "expected an object";
        return std::nullopt;
    }
    return json;
}

}  // namespace engine
