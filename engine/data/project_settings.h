#pragma once
// The project settings document (content/ProjectSettings.json): the game's identifier and
// version, its tags, its layer names and the limits on outside data. Engine modules read their own sections
// from `document`.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/input_limits.h"

namespace engine {

struct ProjectSettings {
    std::string identifier = "com.example.game";
    std::string productName = "Game";
    std::string version = "0.0.0";
    std::vector<std::string> tags;       // besides "Untagged", which always exists
    std::array<std::string, 32> layers;  // empty names for unused layers
    InputLimits limits;                  // "limits": {"maxFileBytes": n, "maxImageSide": n}
    std::vector<std::string> scenes;     // "scenes": the scene names by build index
    nlohmann::json document;             // the whole file

    // Loaded from the content folder on first use, and again when the folder changes (defaults
    // when the file is absent).
    static const ProjectSettings& Get();
    // Reads the file again (after the content folder changed). Throws DataError on a bad file.
    static void Reload();

    int LayerIndex(std::string_view name) const;  // -1 when no layer has the name
    const std::string& LayerName(int layer) const;
    bool HasTag(std::string_view tag) const;
};

}  // namespace engine
