#pragma once
// Settings files of the platform layer are JSON objects; this reads one.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// The text as a JSON object, or nullopt with `problem` set. The parser's own message is left out:
// it may quote the text, and settings files can hold keys.
inline std::optional<nlohmann::json> ParseJsonObject(const std::string& text, std::string& problem) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error&) {
        problem = "not JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        problem = "expected an object";
        return std::nullopt;
    }
    return json;
}

}  // namespace engine
