#pragma once
// The level checker's rules for baked lighting carried by templates.
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace stash {

// Every TemplateLightmapData at or below `root`: a lightmapped material, and each entry with UVs
// naming a renderer, a lightmap of m_Lightmaps that loaded, and one coordinate per vertex of its
// filter's mesh.
void CheckLightmapData(const engine::GameObject& root, std::vector<std::string>& problems);

}  // namespace stash
